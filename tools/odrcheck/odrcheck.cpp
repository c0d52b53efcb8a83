// odrcheck: finds a class, struct, union or enum defined two different ways in the object files
// of one program. Two such definitions link silently and then misbehave at random, so the check
// reads the debug information the build already wrote instead of compiling the tree again.
//
//   odrcheck [--skip-prefix DIR]... FILE... [--each FILE]...
//
// FILE is an object file, or @LIST with one path per line (or ';' between paths). The files before
// the first --each make one program; each --each names the rest of another program that also holds
// those first files (a test program and the engine it links), checked on its own.
//
// Only types with linkage are compared: those in named namespaces, declared in a file that is not
// under a skipped prefix (system headers by default). Each definition is reduced to what decides
// its layout and meaning: size, bases, data members with offsets and types, enumerators.
// Exit status: 0 no conflict, 1 conflicts printed, 2 usage or unreadable input, or nothing to check:
// an object without debug information, or no type definition in all the objects (a build without
// full debug information, -g0 or -g1), would otherwise pass having compared nothing.
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <dwarf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Definition {
    std::string signature;
    std::string where;  // declaring file:line, then the object that held it
};

struct Checker {
    std::vector<std::string> skipPrefixes{"/usr/"};
    std::map<std::string, Definition> seen;
    std::map<std::string, std::vector<Definition>> conflicts;
    int objects = 0;
    int types = 0;
    int withoutDebugInfo = 0;
};

const char* NameOf(Dwarf_Die* die) {
    const char* name = dwarf_diename(die);
    return name ? name : "";
}

bool HasFlag(Dwarf_Die* die, unsigned attribute) {
    Dwarf_Attribute attr;
    bool flag = false;
    return dwarf_attr(die, attribute, &attr) && dwarf_formflag(&attr, &flag) == 0 && flag;
}

bool UnsignedOf(Dwarf_Die* die, unsigned attribute, Dwarf_Word* out) {
    Dwarf_Attribute attr;
    return dwarf_attr(die, attribute, &attr) && dwarf_formudata(&attr, out) == 0;
}

bool TypeOf(Dwarf_Die* die, Dwarf_Die* out) {
    Dwarf_Attribute attr;
    return dwarf_attr_integrate(die, DW_AT_type, &attr) && dwarf_formref_die(&attr, out);
}

// A printed type, deep enough to tell two member types apart without walking whole graphs.
std::string TypeName(Dwarf_Die* die, int depth = 0) {
    Dwarf_Die target;
    bool hasTarget = TypeOf(die, &target);
    auto inner = [&] { return hasTarget && depth < 8 ? TypeName(&target, depth + 1) : std::string("void"); };
    switch (dwarf_tag(die)) {
    case DW_TAG_pointer_type: return inner() + "*";
    case DW_TAG_reference_type: return inner() + "&";
    case DW_TAG_rvalue_reference_type: return inner() + "&&";
    case DW_TAG_const_type: return "const " + inner();
    case DW_TAG_volatile_type: return "volatile " + inner();
    case DW_TAG_array_type: {
        std::string text = inner();
        Dwarf_Die child;
        if (dwarf_child(die, &child) == 0) {
            do {
                Dwarf_Word count = 0;
                if (UnsignedOf(&child, DW_AT_count, &count))
                    text += "[" + std::to_string(count) + "]";
                else if (UnsignedOf(&child, DW_AT_upper_bound, &count))
                    text += "[" + std::to_string(count + 1) + "]";
                else
                    text += "[]";
            } while (dwarf_siblingof(&child, &child) == 0);
        }
        return text;
    }
    case DW_TAG_subroutine_type: return "function";
    case DW_TAG_ptr_to_member_type: return "member-pointer";
    default: {
        const char* name = dwarf_diename(die);
        return name ? name : "<unnamed>";
    }
    }
}

std::string Signature(Dwarf_Die* type) {
    std::string sig = std::to_string(dwarf_tag(type));
    Dwarf_Word size = 0;
    if (UnsignedOf(type, DW_AT_byte_size, &size)) sig += " size " + std::to_string(size);
    Dwarf_Die child;
    if (dwarf_child(type, &child) != 0) return sig;
    do {
        switch (dwarf_tag(&child)) {
        case DW_TAG_inheritance: {
            Dwarf_Die base;
            Dwarf_Word offset = 0;
            UnsignedOf(&child, DW_AT_data_member_location, &offset);
            sig += "; base " + (TypeOf(&child, &base) ? TypeName(&base) : std::string("?")) + " @" + std::to_string(offset);
            break;
        }
        case DW_TAG_member: {
            Dwarf_Word offset = 0;
            if (!UnsignedOf(&child, DW_AT_data_member_location, &offset) && HasFlag(&child, DW_AT_external))
                break;  // a static member (older DWARF) does not change the layout
            Dwarf_Die memberType;
            sig += "; " + std::string(NameOf(&child)) + " " +
                   (TypeOf(&child, &memberType) ? TypeName(&memberType) : std::string("?")) + " @" + std::to_string(offset);
            Dwarf_Word bits = 0;
            if (UnsignedOf(&child, DW_AT_bit_size, &bits)) sig += ":" + std::to_string(bits);
            if (UnsignedOf(&child, DW_AT_data_bit_offset, &bits)) sig += "+" + std::to_string(bits);
            break;
        }
        case DW_TAG_enumerator: {
            Dwarf_Attribute attr;
            Dwarf_Sword value = 0;
            if (dwarf_attr(&child, DW_AT_const_value, &attr)) dwarf_formsdata(&attr, &value);
            sig += "; " + std::string(NameOf(&child)) + "=" + std::to_string(value);
            break;
        }
        default: break;
        }
    } while (dwarf_siblingof(&child, &child) == 0);
    return sig;
}

bool IsRecordTag(int tag) {
    return tag == DW_TAG_class_type || tag == DW_TAG_structure_type || tag == DW_TAG_union_type ||
           tag == DW_TAG_enumeration_type;
}

void Record(Checker& checker, Dwarf_Die* die, const std::string& name, const char* object) {
    const char* file = dwarf_decl_file(die);
    if (!file) return;
    for (const std::string& prefix : checker.skipPrefixes)
        if (std::strncmp(file, prefix.c_str(), prefix.size()) == 0) return;
    int line = 0;
    dwarf_decl_line(die, &line);
    Definition def{Signature(die), std::string(file) + ":" + std::to_string(line) + " (" + object + ")"};
    ++checker.types;
    auto [it, inserted] = checker.seen.emplace(name, def);
    if (inserted || it->second.signature == def.signature) return;
    auto& list = checker.conflicts[name];
    if (list.empty()) list.push_back(it->second);
    for (const Definition& known : list)
        if (known.signature == def.signature) return;
    list.push_back(def);
}

// Walks the namespace level of a unit and the types nested in classes; functions are not entered,
// since types declared inside them have no linkage.
void Walk(Checker& checker, Dwarf_Die* parent, const std::string& scope, const char* object) {
    Dwarf_Die child;
    if (dwarf_child(parent, &child) != 0) return;
    do {
        int tag = dwarf_tag(&child);
        if (tag == DW_TAG_namespace) {
            const char* name = dwarf_diename(&child);
            if (name) Walk(checker, &child, scope + name + "::", object);  // anonymous: internal linkage
        } else if (IsRecordTag(tag)) {
            const char* name = dwarf_diename(&child);
            if (!name || HasFlag(&child, DW_AT_declaration)) continue;
            std::string full = scope + name;
            Record(checker, &child, full, object);
            if (tag != DW_TAG_enumeration_type) Walk(checker, &child, full + "::", object);
        }
    } while (dwarf_siblingof(&child, &child) == 0);
}

// Object files are relocatable: their references into the string and line tables only hold once
// the relocations are applied, which libdwfl's offline reporting does.
bool CheckObject(Checker& checker, const char* path) {
    static const Dwfl_Callbacks callbacks = {dwfl_build_id_find_elf, dwfl_standard_find_debuginfo,
                                             dwfl_offline_section_address, nullptr};
    if (access(path, R_OK) != 0) {
        std::fprintf(stderr, "odrcheck: cannot open %s: %s\n", path, std::strerror(errno));
        return false;
    }
    Dwfl* dwfl = dwfl_begin(&callbacks);
    Dwfl_Module* module = dwfl ? dwfl_report_offline(dwfl, path, path, -1) : nullptr;
    if (!module) {
        std::fprintf(stderr, "odrcheck: cannot read %s: %s\n", path, dwfl_errmsg(-1));
        if (dwfl) dwfl_end(dwfl);
        return false;
    }
    dwfl_report_end(dwfl, nullptr, nullptr);
    Dwarf_Addr bias = 0;
    if (Dwarf* dwarf = dwfl_module_getdwarf(module, &bias)) {
        Dwarf_Off offset = 0, next = 0;
        size_t headerSize = 0;
        while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
            Dwarf_Die unit;
            if (dwarf_offdie(dwarf, offset + headerSize, &unit)) Walk(checker, &unit, "", path);
            offset = next;
        }
    } else {
        std::fprintf(stderr, "odrcheck: %s holds no debug information (compile it with -g)\n", path);
        ++checker.withoutDebugInfo;
    }
    dwfl_end(dwfl);
    ++checker.objects;
    return true;
}

void AddInputs(const std::string& arg, std::vector<std::string>& inputs, bool& ok) {
    if (arg.size() > 1 && arg[0] == '@') {
        std::ifstream list(arg.substr(1));
        if (!list) {
            std::fprintf(stderr, "odrcheck: cannot read the list %s\n", arg.c_str() + 1);
            ok = false;
            return;
        }
        // CMake writes generator-expression lists with ';' between the paths.
        std::string line;
        while (std::getline(list, line)) {
            size_t start = 0;
            while (start <= line.size()) {
                size_t end = line.find(';', start);
                if (end == std::string::npos) end = line.size();
                if (end > start) inputs.push_back(line.substr(start, end - start));
                start = end + 1;
            }
        }
    } else {
        inputs.push_back(arg);
    }
}

}  // namespace

int Report(const Checker& checker, const std::string& program) {
    for (const auto& [name, definitions] : checker.conflicts) {
        std::printf("%s%s is defined %zu different ways:\n", program.c_str(), name.c_str(), definitions.size());
        for (const Definition& def : definitions) std::printf("  %s\n    %s\n", def.where.c_str(), def.signature.c_str());
    }
    return static_cast<int>(checker.conflicts.size());
}

int main(int argc, char** argv) {
    Checker base;
    std::vector<std::string> inputs;
    std::vector<std::vector<std::string>> each;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--skip-prefix" && i + 1 < argc) {
            base.skipPrefixes.push_back(argv[++i]);
        } else if (arg == "--each" && i + 1 < argc) {
            each.emplace_back();
            AddInputs(argv[++i], each.back(), ok);
        } else if (arg.empty() || arg[0] == '-') {
            std::fprintf(stderr, "usage: odrcheck [--skip-prefix DIR]... OBJECT|@LIST... [--each OBJECT|@LIST]...\n");
            return 2;
        } else {
            AddInputs(arg, inputs, ok);
        }
    }
    if (!ok) return 2;
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: odrcheck [--skip-prefix DIR]... OBJECT|@LIST... [--each OBJECT|@LIST]...\n");
        return 2;
    }
    for (const std::string& input : inputs)
        if (!CheckObject(base, input.c_str())) return 2;
    int conflicts = Report(base, "");
    int objects = base.objects, types = base.types, withoutDebugInfo = base.withoutDebugInfo;
    for (const std::vector<std::string>& program : each) {
        Checker checker = base;
        checker.conflicts.clear();
        for (const std::string& input : program)
            if (!CheckObject(checker, input.c_str())) return 2;
        conflicts += Report(checker, "with " + (program.empty() ? std::string("nothing") : program.front()) + ": ");
        objects += checker.objects - base.objects;
        types += checker.types - base.types;
        withoutDebugInfo += checker.withoutDebugInfo - base.withoutDebugInfo;
    }
    std::fprintf(stderr, "odrcheck: %d objects, %d type definitions, %d names defined two ways\n", objects, types,
                 conflicts);
    if (conflicts != 0) return 1;
    if (types == 0) {
        std::fprintf(stderr, "odrcheck: no type definitions to compare: the objects were compiled without full debug "
                             "information (-g)\n");
        return 2;
    }
    if (withoutDebugInfo != 0) {
        std::fprintf(stderr, "odrcheck: %d objects were not checked: they hold no debug information\n", withoutDebugInfo);
        return 2;
    }
    return 0;
}
