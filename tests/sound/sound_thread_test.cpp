#include "sound/sound_thread.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "app/shell/console.h"
#include "foundation/logging/exception.h"
#include "platform/sound/sound_event.h"
#include "platform/sound/sound_result.h"
#include "sound/manual_sound.h"
#include "sound/music_stream.h"
#include "sound/ogg_test_util.h"
#include "sound/sound_channel.h"
#include "sound/sound_globals.h"
#include "sound/sound_interface.h"
#include "sound/wav_test_util.h"
#include "support/data_folder.h"
#include "support/log_capture.h"
#include "support/manual_clock_backend.h"
#include "support/threads_without_stacks.h"

namespace {

constexpr int kThreadChannels = 2;  // channels 0 and 1, music 2, speech 3
constexpr int kThreadEvents = 2 * kThreadChannels + 4;

// Polls what another thread changes, under the sound lock; false when it never came true.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(soundMutex);
            if (done()) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The kernel ids of this process's threads.
std::set<pid_t> ProcessThreads() {
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
    return ids;
}

int NiceOf(pid_t thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); }

// Whether the calling thread may lower a niceness: by the capability, or within the process's limit.
bool MayRaisePriority() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, caps) == 0 &&
        (caps[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)))
        return true;
    rlimit limit = {};
    return getrlimit(RLIMIT_NICE, &limit) == 0 && static_cast<long>(limit.rlim_cur) >= 20 - (NiceOf(gettid()) - 1);
}

// While it lives, the system refuses the calling thread any raise of priority, as it does an
// unprivileged player's: the capability leaves its effective set and the process's niceness limit
// drops to none. Both come back at the end.
class PriorityRaisesRefused {
public:
    PriorityRaisesRefused() {
        getrlimit(RLIMIT_NICE, &limit_);
        rlimit none = limit_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NICE, &none);
        haveCaps_ = syscall(SYS_capget, &header_, caps_) == 0;
        if (!haveCaps_) return;
        __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(caps_), std::end(caps_), dropped);
        dropped[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        syscall(SYS_capset, &header_, dropped);
    }
    ~PriorityRaisesRefused() {
        if (haveCaps_) syscall(SYS_capset, &header_, caps_);
        setrlimit(RLIMIT_NICE, &limit_);
    }
    PriorityRaisesRefused(const PriorityRaisesRefused&) = delete;
    PriorityRaisesRefused& operator=(const PriorityRaisesRefused&) = delete;

private:
    rlimit limit_ = {};
    __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps_[_LINUX_CAPABILITY_U32S_3] = {};
    bool haveCaps_ = false;
};

// The sound objects as the sound manager sets them up: two channels, the music and the speech
// stream with their events; the thread is not running.
class SoundThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Create(false); }
    void Create(bool onSdl) {
        console->Init(Console::kOutputSlots, Console::kOutputBytes);
        ASSERT_TRUE(onSdl ? sound.CreateOnSdl(kThreadChannels) : sound.Create(kThreadChannels));
        StopSoundThread();
        clock = sound.clock;
        for (int i = 0; i < kThreadChannels; ++i) channels.push_back(soundChannels[i]);
        music = musicStream;
        speech = speechStream;

        data.Write("data\\sounds\\loop.wav", MakeWav(WavFields().Data(Ramp16(20000, -9000, 1))));
        data.Write("data\\music\\tone.ogg", OggTone(1, 22050, 44100));
        data.Write("data\\music\\next.ogg", OggTone(1, 22050, 44100));
    }
    void TearDown() override { sound.Destroy(); }

    void StartEverything() {
        for (auto& c : channels) {
            ASSERT_EQ(c->Load("loop.wav"), kSoundOk);
            ASSERT_EQ(c->Play(true, 0, 0, 0), kSoundOk);
        }
        for (MusicStream* s : {music, speech}) {
            ASSERT_EQ(s->Open("data\\music\\tone.ogg"), kSoundOk);
            ASSERT_EQ(s->Play(-1, 0), kSoundOk);
        }
    }
    // Takes every signalled event without handling it.
    static void Drain() {
        for (int r; (r = WaitForAny(soundEvents, kThreadEvents, 0)) >= 0 && r < kThreadEvents;) {
        }
    }
    static void DispatchAll() {
        for (int r; (r = WaitForAny(soundEvents, kThreadEvents, 0)) >= 0 && r < kThreadEvents;) DispatchSoundEvent(r, kThreadEvents);
    }

    LogCapture logs;
    DataFolder data;
    ManualSound sound;
    ManualClockBackend* clock = nullptr;
    std::vector<SoundChannel*> channels;
    MusicStream* music = nullptr;
    MusicStream* speech = nullptr;
};

TEST_F(SoundThreadTest, EachEventReachesTheHandlerOfItsIndex) {
    StartEverything();
    // Past the first segment of every object (a third of a second for channels, two thirds for streams).
    clock->Advance(30000);
    Drain();

    // Object k of channel 0, channel 1, music, speech: what a handler changes.
    auto wrote = [&](int k) { return k < 2 ? channels[k]->writePosition : k == 2 ? music->writePosition : speech->writePosition; };
    auto ended = [&](int k) -> std::atomic<bool>& { return k < 2 ? channels[k]->ended : k == 2 ? music->ended : speech->ended; };
    for (int r : {0, 1, 2, 3, 4, 5, 6, 7, kWaitTimeout, kWaitFailed, kThreadEvents}) {
        uint32_t before[4];
        for (int k = 0; k < 4; ++k) {
            before[k] = wrote(k);
            ended(k) = false;
        }
        DispatchSoundEvent(r, kThreadEvents);
        for (int k = 0; k < 4; ++k) {
            const bool mine = r >= 0 && r < kThreadEvents && r / 2 == k;
            EXPECT_EQ(wrote(k) != before[k], mine && r % 2 == 0) << "event " << r << ", object " << k;
            EXPECT_EQ(ended(k).load(), mine && r % 2 == 1) << "event " << r << ", object " << k;
        }
    }

    // Channel 0 is no longer playing: its segment events are ignored, its stop events still handled.
    EXPECT_FALSE(channels[0]->playing);
    clock->Advance(15000);
    Drain();
    const uint32_t before = channels[0]->writePosition;
    DispatchSoundEvent(0, kThreadEvents);
    EXPECT_EQ(channels[0]->writePosition, before);
    DispatchSoundEvent(1, kThreadEvents);
    EXPECT_TRUE(channels[0]->ended);

    // Without a speech stream its events do nothing.
    speechStream = nullptr;
    DispatchSoundEvent(6, kThreadEvents);
    DispatchSoundEvent(7, kThreadEvents);
    speechStream = speech;
}

TEST_F(SoundThreadTest, LateStopEventLeavesARestartedChannelPlayingWithEndedSet) {
    SoundChannel& channel = *channels[0];
    ASSERT_EQ(channel.Load("loop.wav"), kSoundOk);
    ASSERT_EQ(channel.Play(true, 0, 0, 0), kSoundOk);
    channel.id = 5;
    channel.Stop();  // the stop event is raised but not handled yet
    ASSERT_EQ(channel.Play(true, 0, 0, 0), kSoundOk);
    channel.id = 6;
    EXPECT_FALSE(channel.ended);

    DispatchAll();
    EXPECT_TRUE(channel.IsPlaying());
    EXPECT_TRUE(channel.ended);
    EXPECT_FALSE(channel.playing);
    EXPECT_EQ(channel.id, -1);
    // The buffer plays on unrefilled until the manager takes the channel.
    clock->Advance(15000);
    DispatchAll();
    EXPECT_EQ(channel.writePosition, 0u);
    EXPECT_TRUE(channel.IsPlaying());
}

// A thread the system cannot make (no memory for its stack) is the lack of memory, as an allocation
// that fails: the start ends with "Not enough memory!" rather than an exception nothing catches, and
// no thread counts as started.
TEST_F(SoundThreadTest, AThreadThatCannotBeMadeIsTheLackOfMemory) {
    {
        ThreadsWithoutStacks threads;
        try {
            StartSoundThread();
            ADD_FAILURE() << "a thread was made";
        } catch (const Exception& e) {
            EXPECT_EQ(e.code, Exception::OutOfMemory);
            EXPECT_STREQ(e.text, "Not enough memory!");
        }
        EXPECT_FALSE(soundThreadStarted);
    }
    StartSoundThread();
    EXPECT_TRUE(soundThreadStarted);
    StopSoundThread();
}

TEST_F(SoundThreadTest, ThreadRefillsWhatTheClockPlaysAndStopsWhenAsked) {
    StopSoundThread();  // not started: nothing to do
    EXPECT_FALSE(soundThreadStarted);
    ASSERT_EQ(music->Open("data\\music\\tone.ogg"), kSoundOk);
    ASSERT_EQ(music->Play(-1, 0), kSoundOk);

    for (int run = 0; run < 2; ++run) {  // a stopped thread can be started again
        StartSoundThread();
        EXPECT_TRUE(soundThreadStarted);
        const uint32_t next = (music->writePosition + music->segmentSize) % music->bufferSize;
        clock->Advance(29400);
        EXPECT_TRUE(WaitUntil([&] { return music->writePosition == next; })) << run;
        StopSoundThread();
        EXPECT_FALSE(soundThreadStarted);
        EXPECT_FALSE(soundThreadStop);
    }

    // Stopped, the thread handles nothing.
    const uint32_t position = music->writePosition;
    clock->Advance(29400);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(music->writePosition, position);

    // The music's end starts its follow-on on the thread.
    StartSoundThread();
    {
        std::lock_guard<std::recursive_mutex> hold(soundMutex);
        music->followPending = true;
        music->followName = "data\\music\\next.ogg";
        music->followLoops = 1;
    }
    music->Stop();
    EXPECT_TRUE(WaitUntil([&] { return music->currentName == "data\\music\\next.ogg"; }));
    std::lock_guard<std::recursive_mutex> hold(soundMutex);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->loopsLeft, 1);
    EXPECT_FALSE(music->followPending);
}

// A failure met on the thread goes to the log at once and to the console, which belongs to the main
// thread, at the next frame's sound update there.
TEST_F(SoundThreadTest, TheThreadsFailuresReachTheConsoleAtTheNextSoundUpdate) {
    ASSERT_EQ(music->Open("data\\music\\tone.ogg"), kSoundOk);
    ASSERT_EQ(music->Play(-1, 0), kSoundOk);
    StartSoundThread();
    {
        std::lock_guard<std::recursive_mutex> hold(soundMutex);
        music->followPending = true;
        music->followName = "data\\music\\none.ogg";
    }
    music->Stop();
    // The whole handler has run once its first step is seen under the lock.
    EXPECT_TRUE(WaitUntil([&] { return music->ended.load(); }));
    StopSoundThread();
    EXPECT_EQ(LogCapture::Text(), "warning: Ogg file not found! data\\music\\none.ogg\n");
    EXPECT_EQ(console->output.lineCount, 0);
    SoundUpdate();
    ASSERT_EQ(console->output.lineCount, 1);
    EXPECT_STREQ(console->output.Get(0), "Ogg file not found! data\\music\\none.ogg");
}

// The thread runs one step of niceness above the thread that starts it.
TEST_F(SoundThreadTest, TheThreadRunsAboveNormalPriority) {
    if (!MayRaisePriority()) GTEST_SKIP() << "the system lets this process raise no priority";
    const std::set<pid_t> before = ProcessThreads();
    StartSoundThread();
    std::set<pid_t> started;
    for (pid_t id : ProcessThreads())
        if (!before.count(id)) started.insert(id);
    ASSERT_EQ(started.size(), 1u) << "the sound thread is not the one new thread";
    EXPECT_EQ(NiceOf(*started.begin()), NiceOf(gettid()) - 1);
    StopSoundThread();
    EXPECT_EQ(LogCapture::Text(), "");
}

// Where the system refuses the higher priority, the log says so once, and the thread refills all the
// same, at every start.
TEST_F(SoundThreadTest, ARefusedPriorityIsLoggedOnceAndTheThreadRefillsAllTheSame) {
    soundThreadPriorityRefused = false;
    ASSERT_EQ(music->Open("data\\music\\tone.ogg"), kSoundOk);
    ASSERT_EQ(music->Play(-1, 0), kSoundOk);
    {
        PriorityRaisesRefused refused;
        for (int run = 0; run < 2; ++run) {
            const std::set<pid_t> before = ProcessThreads();
            StartSoundThread();
            for (pid_t id : ProcessThreads()) {
                if (!before.count(id)) {
                    EXPECT_EQ(NiceOf(id), NiceOf(gettid())) << "run " << run;
                }
            }
            const uint32_t next = (music->writePosition + music->segmentSize) % music->bufferSize;
            clock->Advance(29400);
            EXPECT_TRUE(WaitUntil([&] { return music->writePosition == next; })) << "run " << run;
            StopSoundThread();
        }
    }
    EXPECT_TRUE(soundThreadPriorityRefused);
    const std::string line =
        "The sound thread runs at normal priority: the system refused it a higher one (Permission denied)\n";
    EXPECT_EQ(LogCapture::Text(), line);
}

// The SDL output on the dummy driver mixes in real time on its own thread: a short music ends and
// starts its follow-on with nothing but the sound thread driving it.
class SoundThreadSdlTest : public SoundThreadTest {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs on SDL_AUDIODRIVER=dummy";
        Create(true);
    }
};

TEST_F(SoundThreadSdlTest, MusicPlaysToItsEndAndStartsItsFollowOn) {
    data.Write("data\\music\\short.ogg", OggTone(2, 44100, 11025));
    ASSERT_EQ(music->Open("data\\music\\short.ogg"), kSoundOk);
    music->followPending = true;
    music->followName = "data\\music\\next.ogg";
    StartSoundThread();
    ASSERT_EQ(music->Play(1, 0), kSoundOk);
    EXPECT_TRUE(WaitUntil([&] { return music->currentName == "data\\music\\next.ogg"; }));
    std::lock_guard<std::recursive_mutex> hold(soundMutex);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->loopsLeft, -1);
}

}  // namespace
