#pragma once
// The platform's notification centre: named notifications posted with a sender object and one
// user-info value, delivered synchronously on the posting thread to every observer registered
// for that name, in registration order. An observer may be limited to one sender. Provides what
// the phone's default notification centre gives the platform layer; nothing more.
//
// Main thread only. Observers added or removed during a delivery take effect with the next post.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform
{
struct Notification
{
    std::string name;
    const void* object = nullptr;
    // Not owned; what it points to is the poster's to say (a dictionary, a platform object).
    const void* userInfo = nullptr;
};

class NotificationCenter
{
  public:
    typedef std::function<void(const Notification&)> Observer;
    typedef uint32_t ObserverToken;

    static NotificationCenter& Default();

    // A null sender observes every sender. The token removes the observer again.
    ObserverToken AddObserver(const std::string& name, const void* sender, Observer observer);
    void RemoveObserver(ObserverToken token);
    void Post(const std::string& name, const void* object, const void* userInfo = nullptr);

  private:
    struct Registration
    {
        ObserverToken token;
        std::string name;
        const void* sender;
        Observer observer;
    };
    std::vector<Registration> m_Registrations;
    ObserverToken m_NextToken = 1;
};
} // namespace Platform
