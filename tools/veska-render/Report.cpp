#include "tools/veska-render/Report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace quolt::mirova::offline {

namespace {

std::string dbText(const std::optional<double>& db)
{
    if (!db)
        return "-inf dBFS";
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << *db << " dBFS";
    return s.str();
}

std::string jsonNumber(const std::optional<double>& value, int decimals)
{
    if (!value)
        return "null";
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << *value;
    return s.str();
}

std::string jsonString(const std::string& text)
{
    std::ostringstream s;
    s << '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': s << "\\\""; break;
        case '\\': s << "\\\\"; break;
        case '\n': s << "\\n"; break;
        case '\r': s << "\\r"; break;
        case '\t': s << "\\t"; break;
        default:
            if (c < 0x20)
                s << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(c) << std::dec;
            else
                s << c;
        }
    }
    s << '"';
    return s.str();
}

std::string jsonEar(const EarSummary& ear)
{
    return "{\"peak_dbfs\":" + jsonNumber(ear.peakDbfs, 2) + ",\"rms_dbfs\":" + jsonNumber(ear.rmsDbfs, 2) + "}";
}

}  // namespace

double RenderSummary::durationSeconds() const
{
    return sampleRate > 0 ? static_cast<double>(inputFrames) / sampleRate : 0.0;
}

double RenderSummary::tailSeconds() const
{
    return sampleRate > 0 ? static_cast<double>(tailFrames) / sampleRate : 0.0;
}

double RenderSummary::outputSeconds() const
{
    return sampleRate > 0 ? static_cast<double>(inputFrames + tailFrames) / sampleRate : 0.0;
}

double RenderSummary::realtimeFactor() const
{
    return renderSeconds > 0.0 ? outputSeconds() / renderSeconds : 0.0;
}

std::optional<double> toDbfs(double amplitude)
{
    if (!(amplitude > 0.0))
        return std::nullopt;
    return 20.0 * std::log10(amplitude);
}

std::string formatSummaryLine(const RenderSummary& s)
{
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << s.inputPath << " -> " << s.outputPath << ": " << s.setup << ", "
         << s.sampleRate << " Hz, " << s.durationSeconds() << " s + " << s.tailSeconds() << " s tail; left peak "
         << dbText(s.left.peakDbfs) << ", RMS " << dbText(s.left.rmsDbfs) << "; right peak " << dbText(s.right.peakDbfs)
         << ", RMS " << dbText(s.right.rmsDbfs) << "; " << s.seconds << " s, " << std::setprecision(1)
         << s.realtimeFactor() << "x realtime";
    return line.str();
}

std::string formatSummaryJson(const RenderSummary& s)
{
    std::ostringstream json;
    json << "{\"input\":" << jsonString(s.inputPath) << ",\"output\":" << jsonString(s.outputPath)
         << ",\"setup\":" << jsonString(s.setup) << ",\"headphone\":" << jsonString(s.headphone)
         << ",\"sample_rate\":" << s.sampleRate << ",\"input_channels\":" << s.inputChannels
         << ",\"sample_format\":" << jsonString(s.sampleFormat) << ",\"input_frames\":" << s.inputFrames
         << ",\"tail_frames\":" << s.tailFrames << ",\"duration_s\":" << jsonNumber(s.durationSeconds(), 6)
         << ",\"output_s\":" << jsonNumber(s.outputSeconds(), 6) << ",\"left\":" << jsonEar(s.left)
         << ",\"right\":" << jsonEar(s.right) << ",\"time_s\":" << jsonNumber(s.seconds, 3)
         << ",\"render_time_s\":" << jsonNumber(s.renderSeconds, 3) << ",\"realtime_factor\":" << jsonNumber(s.realtimeFactor(), 2) << "}";
    return json.str();
}

ProgressBar::ProgressBar(std::FILE* stream, long long totalFrames, int sampleRate, bool enabled)
    : stream_(stream), total_(totalFrames), sampleRate_(sampleRate), enabled_(enabled && totalFrames > 0)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update(long long frames)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    drawn_ = true;
    constexpr int width = 30;
    const double fraction = std::min(1.0, static_cast<double>(frames) / static_cast<double>(total_));
    const int filled = static_cast<int>(fraction * width);
    std::fprintf(stream_, "\rrendering [%s%s] %3d%%  %.1f s of %.1f s", std::string(filled, '#').c_str(),
                 std::string(width - filled, '-').c_str(), static_cast<int>(fraction * 100.0),
                 static_cast<double>(frames) / sampleRate_, static_cast<double>(total_) / sampleRate_);
    std::fflush(stream_);
}

void ProgressBar::finish()
{
    if (!drawn_)
        return;
    std::fprintf(stream_, "\r\033[2K");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace quolt::mirova::offline
