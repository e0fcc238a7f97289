// Base class of every C++ object that scripts can hold (string lists, streams, forms...). The engine keeps
// variants that refer to objects able to tell whether the object still lives, so that a script using a
// freed object gets a script error instead of crashing the process.
//
// Liveness: a variant that refers to an object holds the object's life record (created on first use)
// instead of a raw pointer. The destructor clears the record's pointer; the record itself lives as long
// as some variant holds it. Everything runs on one thread, so the counts are plain integers.
#pragma once

#include <QString>
#include <vector>

namespace ormivex {

class TObject;

// The life record: `object` is null once the object is freed; `refs` counts the holders (variants,
// weak references). The record is freed by whichever goes last, the object or its last holder.
struct TObjectLife {
    int refs = 0;
    TObject* object = nullptr;

    void retain() { ++refs; }
    // Gives up one holder's share; the last share of a freed object's record frees the record.
    static void release(TObjectLife* life)
    {
        if (life && --life->refs == 0 && !life->object)
            delete life;
    }
};

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject()
    {
        if (life_) {
            life_->object = nullptr;
            if (life_->refs == 0)
                delete life_;
        }
    }

    virtual QString className() const { return QStringLiteral("TObject"); }

    // The life record that variants referring to this object share.
    TObjectLife* life() const
    {
        if (!life_) {
            life_ = new TObjectLife;
            life_->object = const_cast<TObject*>(this);
        }
        return life_;
    }

private:
    mutable TObjectLife* life_ = nullptr;
};

// A weak reference to an object: it reads as null once the object is freed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(TObject* object) : life_(object ? object->life() : nullptr) { retain(); }
    ObjectRef(const ObjectRef& other) : life_(other.life_) { retain(); }
    ObjectRef& operator=(const ObjectRef& other)
    {
        if (life_ != other.life_) {
            TObjectLife::release(life_);
            life_ = other.life_;
            retain();
        }
        return *this;
    }
    ~ObjectRef() { TObjectLife::release(life_); }
    TObject* get() const { return life_ ? life_->object : nullptr; }

private:
    void retain()
    {
        if (life_)
            life_->retain();
    }
    TObjectLife* life_ = nullptr;
};

// An object with a name that owns other components (forms own their controls). Scripts reach owned
// components by name (`Form1.Button1`); the owner frees what it owns.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner)
    {
        if (owner_)
            owner_->components_.push_back(this);
    }
    ~TComponent() override
    {
        while (!components_.empty()) {
            TComponent* c = components_.back();
            components_.pop_back();
            c->owner_ = nullptr;
            delete c;
        }
        if (owner_) {
            auto& list = owner_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (*it == this) {
                    list.erase(it);
                    break;
                }
        }
    }

    QString className() const override { return QStringLiteral("TComponent"); }

    // The class a script program registers an unknown component class under when the component is added
    // to it (forms "TForm", data modules "TDataModule", frames "TFrame"); empty for other components.
    virtual QString registrationAncestor() const { return QString(); }

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    TComponent* owner() const { return owner_; }
    const std::vector<TComponent*>& components() const { return components_; }

    // The owned component of that name (without regard to case), or null.
    TComponent* findComponent(const QString& name) const
    {
        for (TComponent* c : components_)
            if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    }

private:
    QString name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

} // namespace ormivex
