/*
 * Maps message type ids to their publishers and hands each frame's elapsed time to the active ones
 * in ascending id order. The map only refers to the publishers and does not delete them.
 */
#include "BaseFramework/MessageService/MessageService.h"

unsigned GenMessageTypeID()
{
    static unsigned next = 0;
    return ++next;
}

bool MessageService::insertPublisher(MessagePublisherBase* publisher)
{
    if (!publisher)
        return false;
    unsigned id = publisher->getMessageTypeID();
    if (id == INVALID_MSG_TYPE_ID)
        return false;
    // An existing entry is left alone, so a second publisher for the same type is refused.
    return mPublishers.emplace(id, publisher).second;
}

bool MessageService::removePublisher(unsigned id) { return mPublishers.erase(id) > 0; }

bool MessageService::removePublisher(MessagePublisherBase* publisher)
{
    if (!publisher)
        return false;
    auto it = mPublishers.find(publisher->getMessageTypeID());
    // Being registered under the same id is not enough; another publisher's entry must stay.
    if (it == mPublishers.end() || it->second != publisher)
        return false;
    mPublishers.erase(it);
    return true;
}

MessagePublisherBase* MessageService::getMessagePublisher(unsigned id) const
{
    auto it = mPublishers.find(id);
    return it == mPublishers.end() ? nullptr : it->second;
}

void MessageService::tick(float dt)
{
    for (auto& entry : mPublishers)
        if (entry.second->mActive)
            entry.second->tick(dt);
}
