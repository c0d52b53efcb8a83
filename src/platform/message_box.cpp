/*
 * Breaks a message's long lines and shows it in an SDL message box, turning the flag bits into an
 * icon and buttons whose ids are the returned answers. An installed override receives the wrapped
 * text instead of SDL. When the video driver is a headless one, or SDL fails to show the box, the
 * unwrapped text goes to the debugger output and the answer is 0.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <string>
#include <string_view>

#include "foundation/logging/debug_log.h"

int (*messageBoxOverride)(const char* text, const char* caption, unsigned flags) = nullptr;

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In the pair C3 A9 the first byte counts and the
// second does not, so the two make one character.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Where the first `count` characters of the line end; the line's size when it has no more.
size_t AfterCharacters(std::string_view line, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (StartsCharacter(line[i]) && seen++ == count) return i;
    return line.size();
}

}  // namespace

std::string WrapBoxText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / kBoxLineCharacters + 1);
    size_t start = 0;
    for (;;) {
        const size_t newline = text.find('\n', start);
        std::string_view line = text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        for (;;) {
            const size_t end = AfterCharacters(line, kBoxLineCharacters);
            if (end >= line.size()) break;
            // The last break within the limit: after a path's '/', or at a space, which goes.
            size_t cut = 0;
            bool space = false;
            // A space just past the limit, at index end, still counts because it is dropped.
            // Starting at 1 keeps any cut above zero, so each pass shortens the line.
            for (size_t p = 1; p <= end; ++p) {
                if (line[p - 1] == '/') cut = p, space = false;
                if (line[p] == ' ') cut = p, space = true;
            }
            // No break point: 80 characters without '/' or space become 72 and 8.
            if (cut == 0) cut = end;
            out.append(line.substr(0, cut));
            out += '\n';
            line.remove_prefix(cut + (space ? 1 : 0));
        }
        out.append(line);
        if (newline == std::string_view::npos) break;
        out += '\n';
        start = newline + 1;
    }
    return out;
}

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned flags) {
    if (!text) text = "";
    if (!caption) caption = "Message";
    const std::string wrapped = WrapBoxText(text);
    if (messageBoxOverride) return messageBoxOverride(wrapped.c_str(), caption, flags);

    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    // The icon bits are compared as one value, because the warning's 0x30 contains the error's
    // 0x10. Other icons show as information.
    unsigned icon = flags & 0xF0;
    if (icon == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxButtonData buttons[2];
    int buttonCount = 0;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        buttonCount = 2;
        break;
    case MB_YESNO:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        buttonCount = 2;
        break;
    // The single button answers both Return and Escape.
    default:
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        buttonCount = 1;
        break;
    }
    SDL_MessageBoxData data{};
    data.flags = kind;
    data.window = static_cast<SDL_Window*>(owner);
    data.title = caption;
    data.message = wrapped.c_str();
    data.numbuttons = buttonCount;
    data.buttons = buttons;

    // Headless runs (tests, CI, a console session) have no display to show a box on.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    bool headless = driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    int answer = 0;
    // SDL returns 0 on success; a failure falls through to the text output.
    if (!headless && SDL_ShowMessageBox(&data, &answer) == 0) return answer;

    // The terminal even when standard error has become the log file; the terminal breaks lines itself.
    const std::string line = std::string(caption) + ": " + text + "\n";
    FileLog::debuggerOutput(line.c_str());
    return 0;
}
