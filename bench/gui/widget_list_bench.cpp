// Name lookups in a window's widget list: 300 widgets, each looked up once per iteration by a name
// whose letter case differs from the widget's. The reference is a std::map keyed by name with a
// case-insensitive comparator.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/places/gui_object.h"
#include "gui/widgets/gui_widget_list.h"

namespace {

constexpr int kWidgets = 300;

// The same folding of ASCII letters as the list's, so the pair compares the containers.
unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = Fold(a[i]);
            const unsigned char y = Fold(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

// Names like a window definition's ("btnSave017", "lblTitle203"); the keys are the upper-case forms.
struct Names {
    std::vector<std::string> widgets;
    std::vector<std::string> keys;
};

const Names& TheNames() {
    static const Names names = [] {
        Names n;
        const char* stems[] = {"btnSave", "lblTitle", "imgFrame", "memoText", "placeSlot"};
        for (int i = 0; i < kWidgets; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%03d", stems[(i * 7) % 5], (i * 37) % 1000);
            n.widgets.push_back(name);
            std::string key = name;
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            n.keys.push_back(key);
        }
        return n;
    }();
    return names;
}

void BM_WidgetListFind_ours(benchmark::State& state) {
    const Names& names = TheNames();
    GUIWidgetList list;
    for (const std::string& name : names.widgets) {
        auto* widget = new GUIObject;
        widget->name = name;
        list.Insert(widget, nullptr);
    }
    for (auto _ : state)
        for (const std::string& key : names.keys) benchmark::DoNotOptimize(list.Find(key.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

void BM_WidgetListFind_ref(benchmark::State& state) {
    const Names& names = TheNames();
    std::vector<std::unique_ptr<GUIObject>> owned;
    std::map<std::string, GUIObject*, NoCaseLess> map;
    for (const std::string& name : names.widgets) {
        owned.push_back(std::make_unique<GUIObject>());
        owned.back()->name = name;
        map.emplace(name, owned.back().get());
    }
    for (auto _ : state) {
        for (const std::string& key : names.keys) {
            const auto it = map.find(key);
            benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

}  // namespace

BENCHMARK(BM_WidgetListFind_ours)->Name("WidgetListFind/ours");
BENCHMARK(BM_WidgetListFind_ref)->Name("WidgetListFind/ref");
