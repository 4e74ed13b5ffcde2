// The free objects of the device view in the running program: the system's
// view items keep the devices and groups, the editor shows the texts,
// pictures and racks of a loaded system and writes them into a stored one.

#include "app/Orvilla3.h"

#include "deviceview/ui/Orvilla3Test1.h"
#include "system/SystemViewItems.h"

#include <QPointer>

namespace {

class EditorFreeObjects : public FreeObjectView {
public:
    explicit EditorFreeObjects(Orvilla3Test1& editor) : editor_(&editor) {}
    std::string FreeObjectsXml() const override
    {
        return editor_ ? editor_->ToXml() : std::string("<GUI-Objects></GUI-Objects>");
    }
    void ReadFreeObjects(const pugi::xml_node& guiObjects) override
    {
        if (editor_)
            editor_->ParseXML(guiObjects);
    }
    void ClearFreeObjects() override
    {
        if (editor_)
            editor_->RemoveFreeObjects();
    }

private:
    // The editor is a child of the main window and may go first.
    QPointer<Orvilla3Test1> editor_;
};

} // namespace

void Orvilla3::UseEditorForFreeObjects()
{
    if (!systemViewItems || !viewEditor || editorFreeObjects)
        return;
    editorFreeObjects = std::make_unique<EditorFreeObjects>(*viewEditor);
    systemViewItems->SetFreeObjectView(editorFreeObjects.get());
}
