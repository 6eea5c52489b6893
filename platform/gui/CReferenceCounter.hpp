// Shared ownership for kit objects handed between owners, bitmaps above
// all: a new object has one reference; remember adds one, forget drops one
// and deletes the object when none is left. User-interface thread only.
#pragma once

#include <cstdint>

namespace gui {

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;

    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0)
            delete this;
    }
    int32_t getNbReference() const { return references; }

private:
    int32_t references = 1;
};

}  // namespace gui
