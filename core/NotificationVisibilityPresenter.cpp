#include "core/NotificationVisibilityPresenter.h"

namespace quolt::mirova::core {

NotificationVisibilityPresenter::NotificationVisibilityPresenter(std::unique_ptr<IShowable> notification_,
                                                                 INewestVersionRetriever& retriever_)
    : notification(std::move(notification_)), retriever(retriever_)
{
    retriever.addListener(this);
    retriever.retrieve();
}

NotificationVisibilityPresenter::~NotificationVisibilityPresenter() { retriever.removeListener(this); }

void NotificationVisibilityPresenter::newerVersionFound(const std::string&) { notification->setVisibility(true); }

} // namespace quolt::mirova::core
