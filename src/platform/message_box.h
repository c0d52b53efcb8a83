#pragma once
// Message boxes through SDL; without a display the text goes to stderr.

#include <cstddef>
#include <string>
#include <string_view>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TASKMODAL = 0x2000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Text and caption are UTF-8. A null caption becomes "Message". A box shows the text wrapped
// (WrapBoxText); without a display it goes to the terminal as it is. Returns the button pressed
// (IDOK ...), or 0 when no box could be shown.
int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned flags);

// The box shows each line whole, however wide: a line of more than kBoxLineCharacters characters is
// broken after the last '/' or at the last space (which goes) within them, else after them, so that
// a long path cannot push the start and the end of the text off the screen.
constexpr size_t kBoxLineCharacters = 72;
std::string WrapBoxText(std::string_view text);

// Tests replace the box; it receives what would have been shown and returns the answer.
extern int (*messageBoxOverride)(const char* text, const char* caption, unsigned flags);
