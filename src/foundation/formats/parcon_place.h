#pragma once
// Where a Parcon reader is: messages that point at the file and line of the list they concern, and
// the line of the innermost list being read, added to the Parcon reader's error when a required
// value is missing there.

#include <cstdint>
#include <exception>
#include <string>

#include "foundation/logging/exception.h"
#include "foundation/formats/parcon.h"

// "FILE, line N" of a list.
std::string ListPlace(const ParconList* list);

// Writes "FILE, line N: message" to the debug log.
void ReportAt(const ParconList* list, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Raises again an error met while reading the key's list, with the places in front of its text: the
// file and line at fault first, then each key that named the file, "FILE, line N, named by FILE,
// line M: text"; only "FILE, line M: text" when nothing names another file than the key's. An error
// whose places already end in the key's file (an inner key of it put them there) goes on unchanged.
[[noreturn]] void RethrowFromKey(const Exception& e, const ParconList* key);

// The list a reader is in. A scope makes a list current and, unless an exception leaves it, gives
// the outer list back; so after a failure `list` is the innermost list that was being read.
class ReadingPlace {
public:
    class Scope {
    public:
        Scope(ReadingPlace& place, const ParconList* list)
            : place_(place), saved_(place.list), exceptions_(std::uncaught_exceptions()) {
            place.list = list;
        }
        ~Scope() {
            if (std::uncaught_exceptions() == exceptions_) place_.list = saved_;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadingPlace& place_;
        const ParconList* saved_;
        int exceptions_;
    };

    // Runs read(); a program error raised inside comes out again with the line of the innermost list
    // added to its text.
    template <typename Read>
    void Run(Read&& read) {
        try {
            read();
        } catch (const Exception& e) {
            Rethrow(e);
        }
    }

    // Calls handle(name, list) for each named list after the cursor's position, that list being
    // the current one meanwhile; strings and unnamed lists are skipped.
    template <typename Handle>
    void ForEachNamedList(ParconCursor& cursor, Handle&& handle) {
        while (cursor.Next()) {
            ParconList* item = cursor.CurrentList();
            const char* name = item ? item->Name() : nullptr;
            if (!name) continue;
            Scope scope(*this, item);
            handle(name, item);
        }
    }

    const ParconList* list = nullptr;

private:
    [[noreturn]] void Rethrow(const Exception& e) const;
};
