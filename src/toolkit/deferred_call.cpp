#include "toolkit/deferred_call.h"

#include "toolkit/ref.h"

CDeferredCallList* CDeferredCallList::GetInstance()
{
    // Set up before the image runs, so that it is there even when the pool is full.
    static constinit CDeferredCallList instance;
    return &instance;
}

CDeferredCall::CDeferredCall()
{
    CDeferredCallList* list = CDeferredCallList::GetInstance();
    next = list->head;
    if (next)
        next->previous = this;
    list->head = this;
}

CDeferredCall::~CDeferredCall()
{
    CDeferredCallList* list = CDeferredCallList::GetInstance();
    (previous ? previous->next : list->head) = next;
    if (next)
        next->previous = previous;
}

void CDeferredCall::Release()
{
    if (--referenceCount == 0)
        delete this;
}

void CDeferredCall::Post()
{
    pending = true;
    CDeferredCallList::GetInstance()->pending = true;
}

// Each call is held while it runs, and the walk goes on from the call after it as it stands afterwards, so that
// a call may release others or itself.
void CDeferredCallList::RunPending()
{
    while (pending) {
        pending = false;
        for (Ref<CDeferredCall> call{head}; call;) {
            if (call->pending) {
                call->pending = false;
                call->Run();
            }
            call = call->next;
        }
    }
}
