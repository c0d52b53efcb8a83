#pragma once
// Timed messages: short texts that fade in over the game, stay for a reading time that grows with
// their length, and fade out, one after another. Each location keeps one queue with two lists, big
// and small messages; every frame the queue writes the front message of each list into the big-text
// window's memo of the same size, with the alpha of its fade.
//
// A message given as a localisation key keeps its own copies of the key and of the table's text, so
// it survives a reload of the table (a change of language); a key already queued is not queued twice
// but refreshed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GUIBigText;
class GUIMemo;

struct TimedText {
    std::optional<std::string> key;  // the localisation key it was given as; none for a plain text
    std::string text;
    float extra = 0.0f;     // seconds added to the reading time
    float duration = 0.0f;  // total display time; 0 until it first reaches the front
    float elapsed = 0.0f;
};

using TimedTextList = std::vector<std::unique_ptr<TimedText>>;

class TimedTextQueue {
public:
    static constexpr float kFadeTime = 0.5f;  // fade-in and fade-out each

    // A keyed text whose key the localisation table lacks is dropped silently.
    void Add(const char* text, bool isKey, bool small, float extra);
    // A message of the named list has this key (exact compare, newest first); unkeyed ones never match.
    bool Contains(const char* key, bool small) const;
    // Each list into the window's memo of its size.
    void Update(GUIBigText& window);
    // Shows the front message in the memo, dropping every message that ended; without a memo the
    // whole list goes.
    void UpdateList(GUIMemo* memo, TimedTextList& list);
    // keepBig: only the small messages go.
    void Clear(bool keepBig);

    // Brightness 0..255 of a message at its elapsed time.
    static int Alpha(const TimedText& message);

    TimedTextList bigMessages;  // oldest first; only the first of each list shows
    TimedTextList smallMessages;

private:
    // True when the message has ended and must go.
    static bool Show(GUIMemo& memo, TimedText& message);
};
