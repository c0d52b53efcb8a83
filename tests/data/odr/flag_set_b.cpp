// The other definition of game::FlagSet: same name, another layout.
#include <map>
#include <string>

namespace game {
class FlagSet {
public:
    void Set(const std::string& name, int value) { flags[name] = value; }
    int Count() const { return static_cast<int>(flags.size()); }

private:
    std::map<std::string, int> flags;
};
}  // namespace game

int CountFlagsB() {
    game::FlagSet flags;
    flags.Set("door", 1);
    return flags.Count();
}
