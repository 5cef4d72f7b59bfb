#include "core/TrackerSettingsPresenters.h"

#include <algorithm>
#include <cmath>

namespace quolt::mirova::core {

TrackerOptionPresenter::TrackerOptionPresenter(std::unique_ptr<IToggleButton> toggle_, TrackerSettingsValue& settings_,
                                               Option option_)
    : toggle(std::move(toggle_)), settings(settings_), option(option_)
{
    toggle->setToggleState(settings.get().*option);
    toggle->addListener(this);
    settings.addListener(this);
}

TrackerOptionPresenter::~TrackerOptionPresenter()
{
    settings.removeListener(this);
    toggle->removeListener(this);
}

void TrackerOptionPresenter::buttonToggled(bool)
{
    // A click flips the option, also through a caption that does not toggle itself.
    auto changed = settings.get();
    changed.*option = !(changed.*option);
    settings.set(changed);
}

void TrackerOptionPresenter::valueChanged(const TrackerSettings& changed) { toggle->setToggleState(changed.*option); }

TrackerSmoothingPresenter::TrackerSmoothingPresenter(std::unique_ptr<IValueField> field_, TrackerSettingsValue& settings_)
    : field(std::move(field_)), settings(settings_)
{
    field->setRange(0.0f, static_cast<float>(TrackerSettings::maximumSmoothingMs));
    field->set(static_cast<float>(settings.get().smoothingMs));
    field->addListener(this);
    settings.addListener(this);
}

TrackerSmoothingPresenter::~TrackerSmoothingPresenter()
{
    settings.removeListener(this);
    field->removeListener(this);
}

void TrackerSmoothingPresenter::sliderValueChanged(float value)
{
    const float limited = std::clamp(value, 0.0f, static_cast<float>(TrackerSettings::maximumSmoothingMs));
    auto changed = settings.get();
    changed.smoothingMs = static_cast<int>(std::lround(limited));
    settings.set(changed);
}

void TrackerSmoothingPresenter::valueChanged(const TrackerSettings& changed)
{
    field->set(static_cast<float>(changed.smoothingMs));
}

TrackerMidiInputPresenter::TrackerMidiInputPresenter(std::unique_ptr<IDropDownMenu> menu_,
                                                     TrackerSettingsValue& settings_, IBoolValue& shown_,
                                                     std::function<std::vector<std::string>()> availableInputs_)
    : menu(std::move(menu_)), settings(settings_), shown(shown_), availableInputs(std::move(availableInputs_))
{
    available = availableInputs();
    list();
    menu->addListener(this);
    settings.addListener(this);
    shown.addListener(this);
}

TrackerMidiInputPresenter::~TrackerMidiInputPresenter()
{
    shown.removeListener(this);
    settings.removeListener(this);
    menu->removeListener(this);
}

void TrackerMidiInputPresenter::list()
{
    const auto& chosen = settings.get().midiDevice;
    listedChoice = chosen;
    devices.assign(1, std::string());
    devices.insert(devices.end(), available.begin(), available.end());
    std::vector<std::string> items{noneItem};
    items.insert(items.end(), available.begin(), available.end());
    if (std::find(devices.begin(), devices.end(), chosen) == devices.end()) {
        devices.push_back(chosen);
        items.push_back(chosen + absentSuffix);
    }
    menu->setItems(items);
    menu->setSelectedIndex(static_cast<unsigned long>(std::find(devices.begin(), devices.end(), chosen) - devices.begin()));
}

void TrackerMidiInputPresenter::selectionChanged(unsigned long index)
{
    if (index >= devices.size()) {
        return;
    }
    auto changed = settings.get();
    changed.midiDevice = devices[index];
    settings.set(changed);
}

void TrackerMidiInputPresenter::valueChanged(const TrackerSettings& changed)
{
    if (changed.midiDevice != listedChoice) {
        list();
    }
}

void TrackerMidiInputPresenter::valueChanged(bool open)
{
    if (open) {
        available = availableInputs();
        list();
    }
}

TrackerRecentrePresenter::TrackerRecentrePresenter(std::unique_ptr<IButton> button_, std::function<void()> recentre_)
    : button(std::move(button_)), recentre(std::move(recentre_))
{
    button->addListener(this);
}

TrackerRecentrePresenter::~TrackerRecentrePresenter() { button->removeListener(this); }

TrackerStatusPresenter::TrackerStatusPresenter(std::unique_ptr<ILabel> inputsLine_, std::unique_ptr<ILabel> heardLine_,
                                               IPinger& pinger_, std::function<std::string()> status_)
    : inputsLine(std::move(inputsLine_)), heardLine(std::move(heardLine_)), pinger(pinger_), status(std::move(status_))
{
    pinged();
    pinger.addListener(this);
}

TrackerStatusPresenter::~TrackerStatusPresenter() { pinger.removeListener(this); }

void TrackerStatusPresenter::pinged()
{
    auto text = status();
    if (text == shown) {
        return;
    }
    shown = std::move(text);
    const auto [first, second] = split(shown);
    inputsLine->setText(first);
    heardLine->setText(second);
}

std::pair<std::string, std::string> TrackerStatusPresenter::split(const std::string& status)
{
    auto end = status.size();
    while (end > 0 && status[end - 1] == '\n') {
        --end;
    }
    const auto lastBreak = status.rfind('\n', end == 0 ? 0 : end - 1);
    if (end == 0 || lastBreak == std::string::npos) {
        return {status.substr(0, end), {}};
    }
    std::string first;
    for (std::size_t start = 0; start < lastBreak;) {
        auto next = status.find('\n', start);
        if (next > start) {
            first += (first.empty() ? "" : "; ") + status.substr(start, next - start);
        }
        start = next + 1;
    }
    return {first, status.substr(lastBreak + 1, end - lastBreak - 1)};
}

} // namespace quolt::mirova::core
