/*
 * Answers queries about a simulated device from a fixed model table and a few process-wide
 * settings. The chosen machine string is the key: scale, default screen size and idiom are worked
 * out from it on each call, so a new model or pixel size shows in the next query. Changing those
 * announces nothing; an orientation change can post a notification.
 */
#include "Platform/UI/Device.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UUID/UUID.h"

namespace Platform
{
const char* const kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

namespace
{
uint32_t g_PixelWidth = 0;
uint32_t g_PixelHeight = 0;

const DeviceModel* FindModel(const std::string& machine)
{
    for (const DeviceModel& model : GetDeviceModels())
        if (machine == model.machine)
            return &model;
    return nullptr;
}
} // namespace

const std::vector<DeviceModel>& GetDeviceModels()
{
    // Built once and constant, so the pointers FindModel gives into it stay valid for later
    // callers.
    static const std::vector<DeviceModel> models = {
        {"iPhone5,2", 640, 1136, 2.0f}, {"iPhone2,1", 320, 480, 1.0f},   {"iPhone3,1", 640, 960, 2.0f},
        {"iPhone4,1", 640, 960, 2.0f},  {"iPhone5,3", 640, 1136, 2.0f},  {"iPhone6,1", 640, 1136, 2.0f},
        {"iPhone7,2", 750, 1334, 2.0f}, {"iPhone7,1", 1242, 2208, 3.0f}, {"iPod1,1", 320, 480, 1.0f},
        {"iPod2,1", 320, 480, 1.0f},    {"iPod3,1", 320, 480, 1.0f},     {"iPod4,1", 640, 960, 2.0f},
        {"iPod5,1", 640, 1136, 2.0f},   {"iPad1,1", 768, 1024, 1.0f},    {"iPad2,1", 768, 1024, 1.0f},
        {"iPad2,5", 768, 1024, 1.0f},   {"iPad3,1", 1536, 2048, 2.0f},   {"iPad3,4", 1536, 2048, 2.0f},
        {"iPad4,1", 1536, 2048, 2.0f},  {"iPad4,4", 1536, 2048, 2.0f},   {"iPhone8,1", 750, 1334, 2.0f},
        {"iPad5,3", 1536, 2048, 2.0f},  {"iPod7,1", 640, 1136, 2.0f},
    };
    return models;
}

bool SetDeviceModel(const std::string& machine)
{
    // Refusing unknown strings keeps m_Machine in the table, which GetBounds and GetScale rely on
    // to find a model.
    if (!FindModel(machine))
        return false;
    Device::Current().m_Machine = machine;
    return true;
}

void SetScreenPixelSize(uint32_t width, uint32_t height)
{
    g_PixelWidth = width;
    g_PixelHeight = height;
}

void SetSystemVersion(const std::string& version)
{
    Device::Current().m_SystemVersion = version;
}

Device& Device::Current()
{
    static Device device;
    return device;
}

std::string Device::GetName() const
{
    // The zero-filled buffer is one byte longer than the length passed, so the name stays
    // terminated.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0')
        return "Vantu device";
    return host;
}

const std::string& Device::GetIdentifierForVendor()
{
    if (m_VendorIdentifier.empty())
        m_VendorIdentifier = CreateUUIDString();
    return m_VendorIdentifier;
}

UserInterfaceIdiom Device::GetUserInterfaceIdiom() const
{
    return m_Machine.compare(0, 4, "iPad") == 0 ? kUserInterfaceIdiomPad : kUserInterfaceIdiomPhone;
}

void Device::SetOrientation(int32_t orientation)
{
    if (orientation == m_Orientation)
        return;
    // Stored even while notifications are off, and before the post, so an observer reading
    // GetOrientation gets the new value.
    m_Orientation = orientation;
    if (m_GeneratesOrientation)
        NotificationCenter::Default().Post(kDeviceOrientationDidChangeNotification, nullptr);
}

Screen& Screen::Main()
{
    static Screen screen;
    return screen;
}

Rect Screen::GetBounds() const
{
    const DeviceModel* model = FindModel(Device::Current().GetModelMachine());
    // Each override stands alone, 0 meaning the model's value, and the scale stays the model's. An
    // iPhone5,2 gives 640 / 2 by 1136 / 2, or 320 by 568 points.
    const uint32_t width = g_PixelWidth ? g_PixelWidth : model->pixelWidth;
    const uint32_t height = g_PixelHeight ? g_PixelHeight : model->pixelHeight;
    const float scale = GetScale();
    return {0.0f, 0.0f, float(width) / scale, float(height) / scale};
}

float Screen::GetScale() const
{
    return FindModel(Device::Current().GetModelMachine())->scale;
}

int CompareVersionsNumerically(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        // A text that has run out gives 0 for its missing parts, so "7" equals "7.0". For "4.10"
        // against "4.9" the first parts tie at 4, then 10 against 9 answers 1.
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (a[i] >= '0' && a[i] <= '9' ? unsigned(a[i] - '0') : 0), ++i;
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (b[j] >= '0' && b[j] <= '9' ? unsigned(b[j] - '0') : 0), ++j;
        if (x != y)
            return x < y ? -1 : 1;
        ++i, ++j;
    }
    return 0;
}
} // namespace Platform
