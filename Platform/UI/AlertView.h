#pragma once
// The phone's alert view, as a stand-in: an alert with a title, a message, a cancel button and
// other buttons, a delegate told which button was pressed, and a tag. Shown alerts are kept by
// the platform (a caller may let go of its reference after Show) until a button is pressed;
// nothing is drawn. Button indexes follow the phone's: the cancel button is 0 when there is
// one, the other buttons follow in order.
//
// Tests press a button of the alert shown last, as a person would.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{
class AlertView;

class AlertViewDelegate
{
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void AlertViewClickedButtonAtIndex(AlertView& alert, int32_t index) = 0;
};

class AlertView : public std::enable_shared_from_this<AlertView>
{
  public:
    // An empty cancel title means no cancel button.
    static std::shared_ptr<AlertView> Create(const std::string& title, const std::string& message,
                                             AlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetMessage() const { return m_Message; }
    AlertViewDelegate* GetDelegate() const { return m_Delegate; }
    int32_t GetTag() const { return m_Tag; }
    void SetTag(int32_t tag) { m_Tag = tag; }
    int32_t GetNumberOfButtons() const { return int32_t(m_Buttons.size()); }
    // "" for an index outside the buttons.
    std::string GetButtonTitle(int32_t index) const;
    int32_t GetCancelButtonIndex() const { return m_HasCancel ? 0 : -1; }
    void Show();
    bool IsVisible() const { return m_Visible; }

  private:
    friend bool PressAlertViewButton(int32_t);
    friend void DismissAllAlertViews();
    AlertView() = default;
    std::string m_Title;
    std::string m_Message;
    AlertViewDelegate* m_Delegate = nullptr;
    std::vector<std::string> m_Buttons;
    bool m_HasCancel = false;
    int32_t m_Tag = 0;
    bool m_Visible = false;
};

// The alerts shown and not yet answered, oldest first.
const std::vector<std::shared_ptr<AlertView>>& GetVisibleAlertViews();
// Presses a button of the alert shown last: the alert goes away, then its delegate hears of the
// press. False (nothing happens) without a visible alert or for an index outside its buttons.
bool PressAlertViewButton(int32_t index);
// Takes every alert away unanswered.
void DismissAllAlertViews();
} // namespace Platform
