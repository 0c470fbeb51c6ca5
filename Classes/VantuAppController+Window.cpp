/*
 * Looks up the application's key window at each call, independently of m_Window.
 */
#include "Classes/VantuAppController.h"
#include "Platform/UI/Application.h"

Platform::Window* VantuAppController::Window() const
{
    return Platform::Application::Shared().GetKeyWindow();
}
