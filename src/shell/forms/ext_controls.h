// The extended controls with items, pages or panels of their own: tree view, list view, page control and
// tab sheets, tab control, status bar, tool bar and tool buttons, date and time picker, month calendar.
// Each is a control object over a Qt widget; its items (tree nodes, list items and columns, status panels)
// are script objects that live as long as the item and read as freed once it is deleted.
#pragma once

#include "shell/forms/controls.h"

namespace ormivex::forms {

// A new extended control of the class, or null when the class is not one of them.
ControlObject* makeExtendedControl(const QString& className, TComponent* owner);

} // namespace ormivex::forms
