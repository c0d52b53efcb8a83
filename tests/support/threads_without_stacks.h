#pragma once
// While one lives, every thread started without attributes of its own (std::thread's) asks the
// system for a stack larger than the address space, so that making it fails as it does when memory
// runs out (EAGAIN, "Resource temporarily unavailable").

#include <pthread.h>

#include <cstddef>

class ThreadsWithoutStacks {
public:
    ThreadsWithoutStacks() {
        pthread_getattr_default_np(&previous_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsWithoutStacks() {
        pthread_setattr_default_np(&previous_);
        pthread_attr_destroy(&previous_);
    }
    ThreadsWithoutStacks(const ThreadsWithoutStacks&) = delete;
    ThreadsWithoutStacks& operator=(const ThreadsWithoutStacks&) = delete;

private:
    pthread_attr_t previous_;
};
