// The MEMO widget: definition keys, adding texts (word wrap and character split) and copying.
#include "gui/widgets/gui_memo.h"

#include <algorithm>
#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/text/checked_format.h"
#include "foundation/logging/debug_log.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/text/localisation.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/utf8_text.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_script_callback.h"
#include "gui/windows/gui_window.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a memo and the words of its alignment.
constexpr auto kGuiMemoKeys = MakeKeyTable("GUI MEMO", "gui/*",
    "alignH",
    "right",
    "center",
    "alignV",
    "bottom",
    "top",
    "fontColor",
    "fontSize",
    "fontOffset",
    "lineSpace",
    "fontShadow",
    "default",
    "text",
    "localText",
    "file",
    "roll",
    "bkgCol",
    "imgInOnLines");
const KeyTableRegistration kGuiMemoKeysRegistered(kGuiMemoKeys);

}  // namespace

size_t CountLineCharacters(const MemoLine& line) { return line.wide ? line.wideText.size() : line.text.size(); }

GUIMemo::~GUIMemo() {
    // The frame tick and the script functions write into these: they must not outlive the memo.
    if (activeMemo == this) activeMemo = nullptr;
    if (guiManager.defaultMemo == this) guiManager.defaultMemo = nullptr;
    // The window may have deleted the bar already; a memo going away has nothing to show on it.
    verticalBar = nullptr;
    // The base's Clear runs first, then ClearText, which reports to the scroll bar through SetBar.
    // The pointer is therefore nulled before this call, and SetBar then does nothing.
    GUIMemo::Clear();
}

void GUIMemo::Clear() {
    GUIButton::Clear();
    ClearText();
}

void GUIMemo::Load(ParconCursor& cursor) {
    // Without an owner window the memo keeps the values its members already have.
    if (ownerWindow) {
        fontColor = ownerWindow->fontColor;
        fontSize = ownerWindow->fontSize;
        fontOffset = ownerWindow->fontOffset;
    }
    GUILabel::Load(cursor);
}

namespace {

// Hexadecimal AARRGGBB, or r g b [a] in 0..1 (alpha 1 when left out).
uint32_t ReadMemoColour(ParconCursor& c) {
    // Counts the values that follow the key in its list. Fewer than three cannot be r g b, so a
    // single hexadecimal number is read instead. A cursor without a list counts as zero and takes
    // that way too.
    const int32_t left = c.list ? c.list->count - c.index - 1 : 0;
    if (left < 3) return static_cast<uint32_t>(c.NextIntBase(16, true, 0));
    // Alpha starts at 1 and is overwritten only when a fourth value exists. For example "1 0 0"
    // gives the bytes 255, 0, 0, 255, packed as 0xFFFF0000.
    float channel[4] = {0, 0, 0, 1.0f};
    // Read as they stand: FloatToByte holds a channel that is no number or lies beyond the byte at its limits.
    for (int i = 0; i < 4 && (i < 3 || left > 3); ++i) channel[i] = ParconAtof(c.NextString(true, "0"));
    uint32_t byte[4];
    for (int i = 0; i < 4; ++i) byte[i] = FloatToByte(channel[i] * 255.0f);
    return byte[3] << 24 | byte[0] << 16 | byte[1] << 8 | byte[2];
}

}  // namespace

bool GUIMemo::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    // An entry without a text key cannot be one of the memo's, so the base gets it before any
    // comparison touches the null pointer.
    if (!key) return GUIScrollable::LoadKeyword(c);
    auto is = [key](const char* word) { return std::strcmp(key, word) == 0; };
    // The definition's texts meet the real width: the window and the memo are laid out first.
    auto layoutForScreen = [this] {
        if (!ownerWindow || !renderDevice) return;
        ownerWindow->SetScreenSize(renderDevice->width, renderDevice->height, false);
        SetScreenSize(renderDevice->width, renderDevice->height, ownerWindow->referenceWidth,
                      ownerWindow->referenceHeight);
    };
    if (is(kGuiMemoKeys("alignH"))) {
        const char* word = c.NextString(true, "");
        // The comparison is case-sensitive, and any word other than these two, the empty default
        // included, means left.
        alignH = std::strcmp(word, kGuiMemoKeys("right")) == 0    ? kAlignRight
                 : std::strcmp(word, kGuiMemoKeys("center")) == 0 ? kAlignCentre
                                                                  : kAlignLeft;
    } else if (is(kGuiMemoKeys("alignV"))) {
        const char* word = c.NextString(true, "");
        // An unknown word gives 0, which Layout places like top.
        alignV = std::strcmp(word, kGuiMemoKeys("center")) == 0   ? kAlignCentre
                 : std::strcmp(word, kGuiMemoKeys("bottom")) == 0 ? kAlignBottom
                 : std::strcmp(word, kGuiMemoKeys("top")) == 0    ? kAlignTop
                                                                  : 0;
    } else if (is(kGuiMemoKeys("fontColor"))) {
        fontColor = ReadMemoColour(c);
    } else if (is(kGuiMemoKeys("fontSize"))) {
        fontSize = c.NextFloat(true, 1.0f);
    } else if (is(kGuiMemoKeys("fontOffset"))) {
        fontOffset = c.NextFloat(true, 0.0f);
    } else if (is(kGuiMemoKeys("lineSpace"))) {
        lineSpace = c.NextFloat(true, 0.0f);
    } else if (is(kGuiMemoKeys("fontShadow"))) {
        fontShadow = c.NextInt(true, 0) != 0;
    } else if (is(kGuiMemoKeys("default"))) {
        guiManager.defaultMemo = this;
    } else if (is(kGuiMemoKeys("text"))) {
        const char* value = c.NextString(true, "");
        layoutForScreen();
        // The text is wrapped right here with the fontSize, fontOffset and tabWidth of this
        // moment. A font key that stands later in the definition has no part in these line breaks.
        SetText(value, 0, true);
    } else if (is(kGuiMemoKeys("localText"))) {
        const char* value = localStrings.Get(c.NextString(true, ""), false, nullptr, name.empty() ? nullptr : name.c_str());
        layoutForScreen();
        SetText(value, 0, true);
    } else if (is(kGuiMemoKeys("file"))) {
        std::string path;
        const char* value = c.NextPath(&path, true, "");
        layoutForScreen();
        LoadTextFile(value);
    } else if (is(kGuiMemoKeys("roll"))) {
        // The pair is an unnamed list, [min min2]: its values follow the empty name slot.
        if (ParconList* pair = c.IsNextList() ? (c.NextList(), c.CurrentList()) : nullptr) {
            ParconCursor inner(pair);
            rollMin = inner.NextFloat(true, 0.0f);
            rollMin2 = inner.NextFloat(true, 0.0f);
        } else {
            rollMin = c.NextFloat(true, 0.0f);
        }
        rollTime = c.NextFloat(true, 0.0f);
        rollDelay = c.NextFloat(false, 0.0f);
    } else if (is(kGuiMemoKeys("bkgCol"))) {
        bkgCol = c.NextColor(true, 0);
        bkgHeight1 = c.NextFloat(false, 0.0f);
        // The second height defaults to the first one just read, so the two reads must stay in
        // this order. With one number the box has the same height in both states of the view.
        bkgHeight2 = c.NextFloat(false, bkgHeight1);
    } else if (is(kGuiMemoKeys("imgInOnLines"))) {
        imgInOnLines = c.NextInt(true, 0) != 0;
    } else {
        return GUIScrollable::LoadKeyword(c);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIMemo::Clone() const {
    auto copy = std::make_unique<GUIMemo>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMemo::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    GUIScrollable::CopyFrom(source);
    // The kind bit is tested first, so the cast is tried only on objects that call themselves
    // memos. From another kind of widget only the base part is copied.
    const auto* other = (source.kindBits & kGuiMemoKind) ? dynamic_cast<const GUIMemo*>(&source) : nullptr;
    if (!other) return;
    alignH = other->alignH;
    alignV = other->alignV;
    font = other->font ? other->font : guiFont;
    fontSize = other->fontSize;
    fontOffset = other->fontOffset;
    fontColor = other->fontColor;
    lineSpace = other->lineSpace;
    fontShadow = other->fontShadow;
    tabWidth = other->tabWidth;
    // The scroll state counts lines, and lines are not copied, so the positions start from zero
    // until the next Layout.
    firstLine = maxFirstLine = shownLines = lineCapacity = 0;
}

bool GUIMemo::EnsureFont() {
    if (!font) font = guiFont;
    return font != nullptr;
}

// Only the positions are marked for renewal. Lines already broken keep their breaks until
// RefreshText wraps the kept texts again with the new font.
void GUIMemo::SetFont(Font* newFont, float size, float offset, uint32_t colour) {
    font = newFont;
    fontSize = size;
    fontOffset = offset;
    fontColor = colour;
    relayout = true;
}

// The result is the width at size 1, so callers multiply it by the line's size. Without a font it
// is 0.
float GUIMemo::MeasureText(const std::string& text) const {
    if (!font || text.empty()) return 0.0f;
    // The width of what drawing shows: the checked text, never the text read as a format.
    return font->GetTextWidth(fontOffset, "%s", CheckedFormat(text.size() + 1, text.c_str()).c_str());
}

float GUIMemo::MeasureWide(const char16_t* text) const {
    return font && text && *text ? font->GetWideTextWidth(fontOffset, text) : 0.0f;
}

void GUIMemo::AddLine(MemoLine line, uint32_t colour) {
    // The colour is settled before the line is pushed, because lines.back() must still be the
    // previous line. Colour 0 means "inherit", so a line cannot be given the value 0 itself.
    line.colour = colour ? colour : lines.empty() ? fontColor : lines.back().colour;
    lines.push_back(std::move(line));
    relayout = true;
}

// With wrap on, WrapText cuts the text and calls back here with wrap and keep off for each
// finished line. That second pass stores the line, or hands it to SplitWide when utf8Text is set,
// so a single word that is too wide is still cut by characters in that mode.
bool GUIMemo::AddText(const char* text, uint32_t colour, bool wrap, bool keep, GUIImage* image, float size) {
    if (!text) text = "";
    // The whole source text is kept before any wrapping, so RefreshText can break it again at
    // another width.
    if (keep) keptTexts.push_back({text, colour, size});
    float scale = fontSize;
    if (size > 0.0f) {
        scale = size;
        mixedSizes = size != fontSize;
    }
    // Measuring gives 0 while no font exists. Everything then seems to fit as long as the width is
    // above 0, and the text stays in one line.
    EnsureFont();
    if (wrap) {
        WrapText(text, colour, image, size, scale);
    } else if (utf8Text) {
        SplitWide(text, colour, image, size, scale);
    } else {
        MemoLine line;
        line.text = text;
        line.image = image;
        line.size = size;
        AddLine(std::move(line), colour);
    }
    return true;
}

// Words are added to line one at a time and measured together. accepted remembers the length up to
// the last word that fitted. If "aa bb" fits but "aa bb cc" does not, accepted is 5, the line is
// cut back to "aa bb", and "cc" is read again as the start of the next line. An empty text still
// gives one empty line.
void GUIMemo::WrapText(const char* text, uint32_t colour, GUIImage* image, float size, float scale) {
    std::string line, blanks;
    size_t accepted = 0;
    bool wrapped = false;  // a line was just ended: the blanks that follow it are the wrap's
    const char* p = text;
    for (;;) {
        if (wrapped && (*p == ' ' || *p == '\t')) {
            ++p;
            continue;
        }
        if (*p == ' ') {
            // Blanks are held back until the next word arrives, so they can be dropped when that
            // word moves to a new line.
            blanks += ' ';
            ++p;
            continue;
        }
        if (*p == '\t') {
            // A tab becomes tabWidth spaces, 4 by default, whatever column it stands in. This
            // applies to tabs between words; one inside a word stays in the text.
            blanks.append(static_cast<size_t>(std::max(tabWidth, 0)), ' ');
            ++p;
            continue;
        }
        // Only a blank ends a word; the end of the text ends the last (maybe empty) one.
        const char* end = std::strchr(p, ' ');
        const bool last = end == nullptr;
        if (last) end = p + std::strlen(p);
        line += blanks;
        line.append(p, end);
        const bool fits = MeasureText(line) * scale < screenWidth;
        bool taken = true;
        if (fits) accepted = line.size();
        if (!fits || last) {
            // When accepted is 0 the word is too wide even alone. It is then taken whole, because
            // putting it back would repeat the same test for ever.
            if (!fits && accepted != 0) {
                line.resize(accepted);
                taken = false;  // the word starts the next line, without the blanks before it
            }
            AddText(line.c_str(), colour, false, false, image, size);
            line.clear();
            accepted = 0;
            wrapped = true;
        } else {
            wrapped = false;
        }
        blanks.clear();
        // p has not moved, so the rejected word is measured again on an empty line. This test must
        // come before the one for last, or a final word that did not fit would be lost.
        if (!taken) continue;
        if (last) break;
        p = end;
    }
}

// Finds by halving how many characters fit on each line. If 7 of 10 fit, the probes 5, 7 and 8 end
// with low 7 and high 8; the next round finds that the remaining 3 fit whole. Because the test
// stands at the end of the loop, an empty text still makes one empty line.
void GUIMemo::SplitWide(const char* text, uint32_t colour, GUIImage* image, float size, float scale) {
    const std::u16string wide = Utf8ToUtf16(text);
    size_t at = 0;
    do {
        const size_t left = wide.size() - at;
        auto fitsIn = [&](size_t count) {
            const std::u16string prefix = wide.substr(at, count);
            return MeasureWide(prefix.c_str()) * scale <= screenWidth;
        };
        // During the search low is a count that fits, or 0, and high is one that does not, so the
        // loop may stop as soon as they are neighbours.
        size_t low = 0, high = left;
        if (fitsIn(high)) {
            low = high;
        } else {
            while (high - low > 1) {
                const size_t probe = low + (high - low) / 2;
                (fitsIn(probe) ? low : high) = probe;
            }
        }
        // Not one character fits: each line takes one, so the split always ends.
        if (low == 0 && left > 0) low = 1;
        MemoLine line;
        line.wide = true;
        line.wideText = wide.substr(at, low);
        line.image = image;
        line.size = size;
        AddLine(std::move(line), colour);
        at += low;
    } while (at < wide.size());
}

// Cuts at each bar before any wrapping, so every piece is kept as a text of its own. "a||b" gives
// "a", an empty line and "b", and a bar at the end adds an empty line after it.
bool GUIMemo::AddLines(const char* text, uint32_t colour, bool wrap, GUIImage* image, float size) {
    if (!text) text = "";
    const char* p = text;
    for (;;) {
        const char* bar = std::strchr(p, '|');
        const std::string piece = bar ? std::string(p, bar) : std::string(p);
        AddText(piece.c_str(), colour, wrap, true, image, size);
        if (!bar) break;
        p = bar + 1;
    }
    return true;
}

void GUIMemo::SetText(const char* text, uint32_t colour, bool wrap) {
    ClearText();
    AddLines(text, colour, wrap, nullptr, 0.0f);
}

void GUIMemo::LoadTextFile(const char* path) {
    // The old text goes before the file is opened, so a failed load does not leave it on show.
    ClearText();
    PakStream stream;
    if (!path || stream.Open(path, 'r') != 0) {
        debugLog->Printf("GUI: %s: the memo's text file cannot be opened\n", path ? path : "(none)");
        return;
    }
    std::vector<char> buffer(kMaxFileLine + 1);
    // Each piece read goes through AddLines, so a bar inside the file also breaks a line. Colour 0
    // lets every line take over the colour before it, starting from fontColor.
    while (stream.ReadLine(buffer.data(), static_cast<int32_t>(buffer.size())))
        AddLines(buffer.data(), 0, true, nullptr, 0.0f);
    stream.Close();
}

void GUIMemo::ClearText() {
    // Layout returns at once when there are no lines, so an emptied memo would never ask to shrink
    // by itself. The target is lowered here, and UpdateRoll does the movement.
    if (rollTime != 0.0f) SetRollTarget(rollMinScreen);
    lines.clear();
    keptTexts.clear();
    firstLine = shownLines = maxFirstLine = lineCapacity = 0;
    SetBar(0.0f, 1.0f, 0.0f);
}

// Runs over a copy of the kept texts with keep off, so the list does not grow with each refresh.
// All texts are wrapped, also those added without wrap, and line pictures and individual sizes are
// not restored.
void GUIMemo::RefreshText() {
    lines.clear();
    for (const MemoKeptText& kept : std::vector<MemoKeptText>(keptTexts))
        AddText(kept.text.c_str(), kept.colour, true, false, nullptr, 0.0f);
    relayout = true;
}

// The kept texts hold their own colours, so this lasts only until RefreshText rebuilds the lines.
// A line added later with colour 0 takes over the new colour.
void GUIMemo::SetLinesColour(uint32_t colour) {
    for (MemoLine& line : lines) line.colour = colour;
}

// Counts the display lines, not the source. Blanks dropped at a wrap are missing: "aa bb cc"
// broken after "bb" counts 5 + 2 = 7.
int32_t GUIMemo::GetTextLength() const {
    size_t total = 0;
    for (const MemoLine& line : lines) total += CountLineCharacters(line);
    return static_cast<int32_t>(total);
}

void GUIMemo::SetBar(float first, float last, float value) {
    if (verticalBar) verticalBar->SetFromRange(first, last, value);
}
