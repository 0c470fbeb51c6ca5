/*
 * Keeps shown alerts in one list, the newest at the back, and answers them from that end. Show
 * adds an alert, pressing a button removes the newest and tells its delegate, and dismissing
 * clears the list without telling a delegate.
 */
#include "Platform/UI/AlertView.h"

namespace Platform
{
namespace
{
std::vector<std::shared_ptr<AlertView>> g_VisibleAlertViews;
} // namespace

std::shared_ptr<AlertView> AlertView::Create(const std::string& title, const std::string& message,
                                             AlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles)
{
    // The constructor is private, so make_shared could not reach it.
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->m_Title = title;
    alert->m_Message = message;
    // Held as a plain pointer: the delegate must still exist when a button is pressed.
    alert->m_Delegate = delegate;
    alert->m_HasCancel = !cancelButtonTitle.empty();
    if (alert->m_HasCancel)
        alert->m_Buttons.push_back(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles)
        alert->m_Buttons.push_back(other);
    return alert;
}

std::string AlertView::GetButtonTitle(int32_t index) const
{
    return index >= 0 && index < GetNumberOfButtons() ? m_Buttons[size_t(index)] : std::string();
}

void AlertView::Show()
{
    if (m_Visible)
        return;
    m_Visible = true;
    g_VisibleAlertViews.push_back(shared_from_this());
}

const std::vector<std::shared_ptr<AlertView>>& GetVisibleAlertViews()
{
    return g_VisibleAlertViews;
}

bool PressAlertViewButton(int32_t index)
{
    if (g_VisibleAlertViews.empty())
        return false;
    // This copy keeps the alert alive through the delegate's call once the list has let go of it.
    std::shared_ptr<AlertView> alert = g_VisibleAlertViews.back();
    if (index < 0 || index >= alert->GetNumberOfButtons())
        return false;
    // Removed before the delegate is told, so that its callback can show this or another alert.
    g_VisibleAlertViews.pop_back();
    alert->m_Visible = false;
    if (AlertViewDelegate* delegate = alert->GetDelegate())
        delegate->AlertViewClickedButtonAtIndex(*alert, index);
    return true;
}

void DismissAllAlertViews()
{
    for (const std::shared_ptr<AlertView>& alert : g_VisibleAlertViews)
        alert->m_Visible = false;
    g_VisibleAlertViews.clear();
}
} // namespace Platform
