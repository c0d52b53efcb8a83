#pragma once
// UTF-8 to the 16-bit characters the fonts draw, and the message box in whichever text encoding
// is in force: the program's texts are Windows-1250 bytes until a localisation file or script in
// UTF-8 switches utf8Text on.

#include <cstddef>
#include <cstdint>
#include <string>

// 1 once a UTF-8 strings file or script was loaded; the fonts and message boxes then read 8-bit
// texts as UTF-8.
extern int utf8Text;

// Converts at most max characters (max < 0: no limit) and at most outUnits - 1, then writes a 0
// unit; returns the characters written. A broken sequence is skipped; code points above 0xFFFF
// keep their low 16 bits. Nothing is written when outUnits is 0.
int Utf8ToUtf16(const char* text, char16_t* out, size_t outUnits, int max);
std::u16string Utf8ToUtf16(const char* text, int max = -1);

// Byte length of the character at the start of text: 0 for null or empty, 1 below 0x80, else 1
// plus the following bytes with the top bit set, at most as many as the lead byte announces.
int Utf8CharLength(const char* text);

// One code point appended as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::string& out, uint32_t code);

// Windows-1250 bytes as UTF-8 (the few unassigned bytes become U+FFFD).
std::string Cp1250ToUtf8(const char* text);
// UTF-8 as Windows-1250 bytes; a character the code page lacks becomes '?'.
std::string Utf8ToCp1250(const char* text);

// Whether the program's own texts (written in UTF-8 in its code: the Parcon reader's errors, the
// editor's boxes) are shown in the text mode in force. The game turns it on while it runs, since its
// fonts and message boxes read every text as Windows-1250 while utf8Text is 0; a tool that writes to
// a terminal leaves it off and keeps them in UTF-8.
extern bool ownTextsInTextMode;
// A text of the program's own (UTF-8) as the game shows it: Windows-1250 bytes while the game runs
// with utf8Text 0, else unchanged.
std::string OwnText(const char* utf8);

// Shows a UTF-8 text (at most 2047 characters) and caption (at most 127) as 16-bit text would be
// shown. Returns the button pressed, 0 when no box could be shown.
int MessageBoxUtf8(void* window, const char* text, const char* caption, unsigned type);

// MessageBoxUtf8 when utf8Text is 1, else the Windows-1250 texts unchanged in content.
int ShowMessage(void* window, const char* text, const char* caption, unsigned type);
