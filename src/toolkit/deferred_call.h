// Work that runs at the end of the loop round in which it was posted, once however often it was posted. A deferred
// call fits the widget-listener interface, so a widget's change notifications can post it.
#pragma once

#include "common/pool.h"
#include "toolkit/listener.h"

class CDeferredCall : public PoolObject, public CWidgetListener {
public:
    CDeferredCall();
    CDeferredCall(const CDeferredCall&) = delete;
    CDeferredCall& operator=(const CDeferredCall&) = delete;

    void AddRef() override { ++referenceCount; }
    void Release() override;
    void Notify() override { Post(); }
    void Post();
    virtual void Run() {}

    bool IsPending() const { return pending; }

protected:
    virtual ~CDeferredCall();

private:
    friend class CDeferredCallList;

    bool pending = false;
    CDeferredCall* previous = nullptr;
    CDeferredCall* next = nullptr;
    uint32_t referenceCount = 1;
};

class CDeferredCallList : public PoolObject {
public:
    static CDeferredCallList* GetInstance();

    // Walks the calls, newest first, until a whole walk finds none pending.
    void RunPending();

private:
    friend class CDeferredCall;

    bool pending = false;
    CDeferredCall* head = nullptr;
};
