/*
 * Keeps registrations in a flat list and delivers each post by walking it, comparing names by text
 * and senders by address.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace Platform
{
NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverToken NotificationCenter::AddObserver(const std::string& name, const void* sender,
                                                                  Observer observer)
{
    // Tokens count up from 1, so a caller can use 0 for "not registered" as long as the counter
    // has not wrapped.
    const ObserverToken token = m_NextToken++;
    m_Registrations.push_back({token, name, sender, std::move(observer)});
    return token;
}

void NotificationCenter::RemoveObserver(ObserverToken token)
{
    // remove_if keeps the order of the rest, which delivery order depends on. An unknown token
    // removes nothing.
    m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
                                         [token](const Registration& r) { return r.token == token; }),
                          m_Registrations.end());
}

void NotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
{
    const Notification notification{name, object, userInfo};
    // A copy: observers may add or remove observers while they are called.
    const std::vector<Registration> registrations = m_Registrations;
    // An observer removed during this loop is still called from the copy, so anything it captured
    // by pointer must stay valid until the post returns.
    for (const Registration& registration : registrations)
        if (registration.name == name && (!registration.sender || registration.sender == object))
            registration.observer(notification);
}
} // namespace Platform
