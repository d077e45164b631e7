/*
 * Counts references and deletes an object at its last release; autorelease hands one reference to
 * a process-wide pool, which gives it up at its next clear, so the object can be used until then.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(m_referenceCount > 0 && "retain of a released object");
    ++m_referenceCount;
}

void Ref::release() {
    assert(m_referenceCount > 0 && "release of a released object");
    if (--m_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    // Does not retain: the pool takes over a reference that already exists, and an object added
    // twice is released twice.
    m_objects.push_back(object);
}

void AutoreleasePool::clear() {
    assert(!m_clearing && "AutoreleasePool::clear is not re-entrant");
    m_clearing = true;
    // Objects released here may autorelease others from their destructors: those wait for
    // the next clear.
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects)
        object->release();
    m_clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
