/*
 * Shows queued messages one after another in two independent lists, big and small, fading each in
 * and out. Add appends a message or renews one with the same key. Update passes each list to its
 * memo, where Show advances only the front message and returns true once it is finished, so the
 * next one starts in the same call.
 */
#include "gui/text/timed_text_queue.h"

#include <cmath>

#include "app/shell/frame_loop.h"
#include "foundation/text/localisation.h"
#include "game/session/game_config.h"
#include "gui/widgets/gui_big_text.h"
#include "gui/widgets/gui_memo.h"

void TimedTextQueue::Add(const char* text, bool isKey, bool small, float extra) {
    if (!text) return;
    auto message = std::make_unique<TimedText>();
    message->extra = extra;
    if (isKey) {
        const char* storedKey = nullptr;
        const char* found = localStrings.Get(text, true, &storedKey);
        // A key without a text queues nothing.
        if (!found) return;
        // Copies: the table's own strings go when it is reloaded.
        message->key = storedKey ? storedKey : text;
        message->text = found;
    } else {
        message->text = text;
    }
    TimedTextList& list = small ? smallMessages : bigMessages;
    // Only keyed messages are merged; the same literal text added twice is shown twice.
    if (message->key) {
        for (const std::unique_ptr<TimedText>& queued : list) {
            if (!queued->key || *queued->key != *message->key) continue;
            TimedText& q = *queued;
            // A message still waiting or fading in has its full time ahead and is left alone.
            if (q.duration > 0 && q.elapsed > kFadeTime) {
                if (q.elapsed < q.duration - kFadeTime) {
                    q.elapsed = kFadeTime;  // the full time runs again
                } else if (q.elapsed < q.duration) {
                    // With duration 10 and elapsed 9.75 this gives 0.25, the same distance from
                    // the dark end.
                    q.elapsed = q.duration - q.elapsed;  // fades in again from the same brightness
                }
            }
            return;
        }
    }
    list.push_back(std::move(message));
}

// Compares with the key that Add stored; literal messages have none and are never found.
bool TimedTextQueue::Contains(const char* key, bool small) const {
    if (!key) return false;
    const TimedTextList& list = small ? smallMessages : bigMessages;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->key && *(*it)->key == key) return true;
    return false;
}

void TimedTextQueue::Update(GUIBigText& window) {
    UpdateList(window.bigText, bigMessages);
    UpdateList(window.smallText, smallMessages);
}

void TimedTextQueue::UpdateList(GUIMemo* memo, TimedTextList& list) {
    if (!memo) {
        // Without a memo the waiting messages are dropped, not kept for later.
        list.clear();
        return;
    }
    while (!list.empty() && Show(*memo, *list.front())) list.erase(list.begin());
}

void TimedTextQueue::Clear(bool keepBig) {
    if (!keepBig) bigMessages.clear();
    smallMessages.clear();
}

// With a fade time of 0.5 and a duration of 3, elapsed 0.25 and 2.75 both give 128, and 1.5 gives
// 255.
int TimedTextQueue::Alpha(const TimedText& message) {
    const float d = message.duration, e = message.elapsed;
    if (!(d > 0)) return 0;
    float fraction = 1.0f;
    if (e < kFadeTime) {
        fraction = e / kFadeTime;
    } else if (e > d - kFadeTime) {
        fraction = std::fmax(d - e, 0.0f) / kFadeTime;
    }
    return static_cast<int>(std::lround(std::fmin(std::fmax(fraction, 0.0f), 1.0f) * 255.0f));
}

bool TimedTextQueue::Show(GUIMemo& memo, TimedText& message) {
    // Must precede the length query below, which measures the memo's current text.
    memo.SetText(message.text.c_str(), 0, true);
    // A duration of 0 marks a message not yet started; its time is worked out when it first
    // reaches the front.
    if (message.duration == 0) {
        const int32_t n = memo.GetTextLength();
        const float reading = n < 1 ? 0.0f : static_cast<float>(n) * readSpeed;
        if (!(reading > 0)) return true;
        // 40 characters at 0.05 each give 2, to which the extra time and both fades are added.
        message.duration = reading + message.extra + 2 * kFadeTime;
        message.elapsed = 0;
        // A negative extra time can use the whole display time up; such a message would never show,
        // and a duration of exactly 0 would read as not started and hold the list for ever.
        if (!(message.duration > 0)) {
            memo.ClearText();
            return true;
        }
    } else {
        message.elapsed += static_cast<float>(realFrameTime);
        if (message.elapsed >= message.duration) {
            memo.ClearText();
            return true;
        }
    }
    const uint32_t alpha = static_cast<uint32_t>(Alpha(message));
    // Alpha stays within 0 to 255, so it fills the top byte exactly, above the memo's own 24
    // colour bits.
    memo.SetLinesColour(alpha << 24 | (memo.fontColor & 0xFFFFFFu));
    return false;
}
