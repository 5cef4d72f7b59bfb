#pragma once

#include "core/INewestVersionRetriever.h"
#include "core/IServices.h"
#include "core/IWidgets.h"

#include <memory>
#include <string>

namespace quolt::mirova::core {

// Starts one newer-version check when made and shows the notification button once the check finds
// another release. The button stays as it is otherwise.
class NotificationVisibilityPresenter final : public IPresenter, public INewestVersionRetriever::Listener {
public:
    NotificationVisibilityPresenter(std::unique_ptr<IShowable> notification, INewestVersionRetriever& retriever);
    ~NotificationVisibilityPresenter() override;

    void newerVersionFound(const std::string& response) override;

private:
    std::unique_ptr<IShowable> notification;
    INewestVersionRetriever& retriever;
};

} // namespace quolt::mirova::core
