#pragma once
// The application delegate of the player: the platform's moments of the application's life,
// each calling the player in the order the engine relies on. Launch forms the data folders,
// starts the scripting runtime and the engine without graphics; the first activation creates
// the graphics device, initialises graphics and loads the first scene; every display refresh
// runs one frame unless paused; resigning and regaining activity pause and resume; termination
// shuts the player down (the process's last clean-up, ExitCleanup, follows once the delegate
// is gone). A failing step prints its line ("   %s\n") and answers the process
// exit status the platform leaves with.
#include <string>

class VantuAppController
{
  public:
    explicit VantuAppController(const std::string& bundlePath);

    // 0 on success, else the exit status.
    int ApplicationDidFinishLaunchingWithOptions();
    int StartVantu();
    // One display refresh. False once a quit was requested and the player has shut down.
    bool Repaint();
    void ApplicationWillResignActive();
    void ApplicationDidBecomeActive();
    void ApplicationWillTerminate();

    const std::string& GetDataFolder() const { return m_DataFolder; }
    bool HasShutDown() const { return m_ShutDown; }

  private:
    int Fail(const char* message);

    std::string m_BundlePath;
    std::string m_DataFolder;
    std::string m_ManagedFolder;
    bool m_Started = false;
    bool m_ShutDown = false;
};
