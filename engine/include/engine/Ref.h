#pragma once
// Ownership of engine objects: an intrusive reference count. An object starts with one
// reference held by whoever made it; create(...) functions hand that reference to the
// autorelease pool, which the Director drains at the end of every frame, so an object
// that nobody retained by then is deleted. Parents retain their children, actions retain
// what they run on while running, RefPtr retains what it holds. Main thread only.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the count drops to zero.
    void release();
    // Adds the object to the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

// Objects waiting for their deferred release. There is one pool; clear() releases every
// object added since the last clear, once per addition.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
    bool m_clearing = false;
};

// The two-phase construction of every engine object: allocate, run init(args...), and
// on success hand the object to the autorelease pool; on failure delete it and return
// null. Used by the create() functions of engine and game classes.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// An owning handle: retains what it holds, releases it when reset or destroyed.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : m_object(object) {
        if (m_object) m_object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() {
        if (m_object) m_object->release();
    }

    RefPtr& operator=(T* object) {
        if (object != m_object) {
            if (object) object->retain();
            T* old = std::exchange(m_object, object);
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) {
        if (this != &other) *this = other.m_object;
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            if (old) old->release();
        }
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { *this = nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace engine
