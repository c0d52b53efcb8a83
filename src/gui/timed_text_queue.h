#pragma once
// Stand-in for the timed-message queue until it lands: the location's calls only.

class GUIBigText;

class TimedTextQueue {
public:
    // Each list into the window's memo of its size.
    void Update(GUIBigText& /*window*/) {}
    // keepBig: only the small messages go.
    void Clear(bool /*keepBig*/) {}
};
