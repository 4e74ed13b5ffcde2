// The device objects of the device view in the running program: the editor
// makes an amplifier, controller or loudspeaker object for a device by its
// type record, with the type's picture from the image cache, following the
// device's values on the system's dispatcher.

#include "app/Orvilla3.h"

#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/ViewObjectKinds.h"
#include "guiobjects/ImageCache.h"

QImage Orvilla3::GetImage(const std::string& fileName)
{
    // The main window keeps no pictures of its own. The name may come from a
    // file: only pictures inside the installation are taken.
    if (!g_MainWindow.load())
        return {};
    return GetInstalledImage(fileName);
}

QImage Orvilla3::DeviceTypePicture(const CustomDeviceData& type)
{
    const QImage own = ViewObjectKinds::RecordPicture(type);
    if (!own.isNull() || type.ImageName.empty() || type.TypeName.empty())
        return own;
    // A table loaded without its icons: the product folder's file.
    return GetImage("Products/" + type.TypeName + "/" + type.ImageName);
}

void Orvilla3::UseDeviceObjects()
{
    if (!viewEditor)
        return;
    viewEditor->objectKinds.RegisterDeviceObjects(&System().GetDispatcher(), &Orvilla3::DeviceTypePicture);
}
