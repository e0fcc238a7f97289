// The desktop program's visual back end: scripts' forms, controls, graphics objects and dialogs as Qt
// widgets and images. Installed once at start-up.
#pragma once

#include "engine/visual_classes.h"

namespace ormivex::forms {

class QtFormsBackend : public TVisualBackend {
public:
    TObject* create(const QString& className, TComponent* owner) override;
    void abortModalLoops() override;
    void minimize() override;
    void restore() override;
};

// Installs the back end for the rest of the process.
void installFormsBackend();

} // namespace ormivex::forms
