// GoogleTest's port settings for MinGW-w64 with Windows threads, found
// before GoogleTest's own (empty) file of the same name.
//
// That compiler's library has no std::mutex or std::condition_variable, on
// which GoogleTest builds its Notification; this one waits on a Windows
// event instead. Everything else of GoogleTest uses the Windows API.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;  // a Windows HANDLE, without <windows.h> in every test
};

}  // namespace testing::internal
