#include "services/NewestVersionRetriever.h"

namespace quolt::mirova {

namespace {

constexpr int maxRedirects = 5;

} // namespace

NewestVersionRetriever::NewestVersionRetriever(UpdateSettings settings_, juce::String ownVersion_)
    : juce::Thread("Newer Version Request Thread"), settings(std::move(settings_)), ownVersion(std::move(ownVersion_))
{
}

NewestVersionRetriever::~NewestVersionRetriever()
{
    signalThreadShouldExit();
    {
        const juce::ScopedLock lock(streamLock);
        cancelled = true;
        if (stream != nullptr) {
            stream->cancel();
        }
    }
    stopThread(-1);
    masterReference.clear();
}

void NewestVersionRetriever::retrieve()
{
    if (!UpdateSettings::isWebAddress(settings.serviceUrl) || isThreadRunning()) {
        return;
    }
    startThread();
}

void NewestVersionRetriever::addListener(Listener* listener) { listeners.add(listener); }

void NewestVersionRetriever::removeListener(Listener* listener) { listeners.remove(listener); }

juce::String NewestVersionRetriever::requestBody()
{
    return juce::String("{\"Os\":\"") + os + "\",\"Application\":\"" + application + "\",\"Channel\":\"" + channel +
           "\"}";
}

std::optional<juce::String> NewestVersionRetriever::newerVersion(const juce::String& reply,
                                                                 const juce::String& ownVersion)
{
    const juce::var parsed = juce::JSON::parse(reply);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || !object->hasProperty("newestVersion")) {
        return std::nullopt;
    }
    const juce::var newest = object->getProperty("newestVersion");
    // A JSON null reads as a void var, whose text is empty.
    const juce::String text = newest.toString();
    if (text == ownVersion) {
        return std::nullopt;
    }
    return text;
}

void NewestVersionRetriever::run()
{
    juce::String address = settings.serviceUrl;
    if (settings.accessCode.isNotEmpty()) {
        address << (address.containsChar('?') ? "&" : "?") << "code=" << juce::URL::addEscapeChars(settings.accessCode, true);
    }
    const juce::URL url = juce::URL(address).withPOSTData(requestBody());
    juce::WebInputStream request(url, false);
    request.withExtraHeaders("Content-Type: application/json\r\n")
        .withConnectionTimeout(settings.timeoutMs)
        .withNumRedirectsToFollow(maxRedirects);
    {
        const juce::ScopedLock lock(streamLock);
        if (cancelled) {
            return;
        }
        stream = &request;
    }
    juce::String reply;
    const bool connected = request.connect(nullptr);
    if (connected && !threadShouldExit()) {
        reply = request.readEntireStreamAsString();
    }
    {
        const juce::ScopedLock lock(streamLock);
        stream = nullptr;
    }
    if (!connected || threadShouldExit() || !newerVersion(reply, ownVersion)) {
        return;
    }
    juce::MessageManager::callAsync([target = self, reply] {
        if (auto* retriever = target.get()) {
            retriever->notify(reply);
        }
    });
}

void NewestVersionRetriever::notify(const juce::String& reply)
{
    const std::string text = reply.toStdString();
    listeners.call([&text](Listener& listener) { listener.newerVersionFound(text); });
}

} // namespace quolt::mirova
