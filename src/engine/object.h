// Base class of every C++ object that scripts can hold (string lists, streams, forms...). The engine keeps
// variants that refer to objects able to tell whether the object still lives, so that a script using a
// freed object gets a script error instead of crashing the process.
#pragma once

#include <QString>

namespace ormivex {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual QString className() const { return QStringLiteral("TObject"); }
};

} // namespace ormivex
