// Shared ownership of views and bitmaps: whoever keeps one calls remember(), whoever drops
// it calls forget(); the last forget() deletes the object.
#pragma once

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    virtual ~CReferenceCounter() = default;

    void remember() { ++references; }
    void forget()
    {
        if (--references <= 0)
            delete this;
    }
    int getNbReference() const { return references; }

private:
    int references = 1;  // the creator's
};
