// One of two files that define game::FlagSet two ways: the one-definition check must report it.
#include <string>
#include <vector>

namespace game {
class FlagSet {
public:
    void Set(const std::string& name, int value) { names.push_back(name); values.push_back(value); }
    int Count() const { return static_cast<int>(values.size()); }

private:
    std::vector<std::string> names;
    std::vector<int> values;
};
}  // namespace game

int CountFlagsA() {
    game::FlagSet flags;
    flags.Set("door", 1);
    return flags.Count();
}
