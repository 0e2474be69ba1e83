#include "platform/graphics/FilterKernels.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace graphics::filters::kernels {

namespace {

// Set by WorkerCountOverride for the calling thread; 0 when the affinity decides.
thread_local int workersOverride = 0;

// A short pause in a busy wait, which lets the processor's other work go first.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until `ready` answers true or about `spinTime` has passed; answers `ready()`. A helper that has
// just finished its part of one filter call, or a caller waiting for the last band, usually sees the next
// job or the end within microseconds: waking a sleeping thread costs more than that.
template <class Ready>
bool spinUntil(const Ready& ready, std::chrono::microseconds spinTime) {
    const auto deadline = std::chrono::steady_clock::now() + spinTime;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

constexpr std::chrono::microseconds kSpinTime{50};

}  // namespace

int workerCount() {
    if (workersOverride > 0) return workersOverride;
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask, not the machine's core count: a process pinned to one core (taskset, a container's
    // cpuset) gets one worker.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerCountOverride::WorkerCountOverride(int workers) : previous_(workersOverride) {
    workersOverride = std::max(0, workers);
}

WorkerCountOverride::~WorkerCountOverride() {
    workersOverride = previous_;
}

namespace {

// The threads that help parallelFor's callers, started on first need and kept for the process (never
// destroyed, so that no helper outlives its pool at exit): starting a thread for every filter call costs
// more than a small picture's work. Jobs run in the order posted. A helper that runs out of jobs looks
// for a new one for a moment before it sleeps, as filters come in runs (a frame's chain, the next frame).
class HelperThreads {
public:
    static HelperThreads& instance() {
        static HelperThreads* helpers = new HelperThreads;
        return *helpers;
    }

    // Queues `copies` runs of `job`, each for a different helper.
    void post(const std::function<void()>& job, int copies) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < copies; ++i) jobs_.push_back(job);
        queued_.store(int(jobs_.size()), std::memory_order_release);
        // Helpers that are awake come back to the queue by themselves.
        int asleep = sleeping_;
        for (int i = 0; i < copies; ++i) {
            if (asleep > 0) {
                --asleep;
                wake_.notify_one();
            } else if (threads_ < maxThreads_) {
                ++threads_;
                std::thread([this] { serve(); }).detach();
            }
        }
    }

private:
    HelperThreads() : maxThreads_(std::max(1, int(std::thread::hardware_concurrency()) - 1)) {}

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (jobs_.empty()) {
                lock.unlock();
                spinUntil([this] { return queued_.load(std::memory_order_acquire) > 0; }, kSpinTime);
                lock.lock();
            }
            if (jobs_.empty()) {
                ++sleeping_;
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                --sleeping_;
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            queued_.store(int(jobs_.size()), std::memory_order_release);
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<int> queued_{0};  // jobs_.size(), for helpers that look without the lock
    int sleeping_ = 0;
    int threads_ = 0;
    const int maxThreads_;
};

// One parallelFor: the caller and its helpers claim bands in order until none is left, so a helper that
// starts late (a busy machine) finds the work already done rather than holding the caller up. The
// caller returns once every claimed band has finished; a helper that finds nothing left never touches
// `work`, which lives on the caller's stack.
struct SharedLoop {
    const std::function<void(int, int)>* work = nullptr;
    int count = 0;
    int bands = 0;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};
    std::mutex mutex;
    std::condition_variable allDone;

    int boundary(int band) const { return int(qint64(count) * band / bands); }

    void runBands() {
        for (int band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            (*work)(boundary(band), boundary(band + 1));
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
                std::lock_guard<std::mutex> lock(mutex);
                allDone.notify_all();
            }
        }
    }

    bool done() const { return finished.load(std::memory_order_acquire) == bands; }

    void waitForAll() {
        if (spinUntil([this] { return done(); }, kSpinTime)) return;
        std::unique_lock<std::mutex> lock(mutex);
        allDone.wait(lock, [this] { return done(); });
    }
};

}  // namespace

void parallelFor(int count, double costPerItem, const std::function<void(int, int)>& work) {
    if (count <= 0) return;
    // Below this many basic operations (some 50 to 100 microseconds) a thread costs more than it saves.
    constexpr double kMinCostPerTask = 250000.0;
    // Bands of about this cost, at most kMaxBandsPerTask per thread: small enough that a thread the system
    // holds back delays only a little work (the others take the rest), large enough that claiming one
    // costs nothing to speak of and that neighbouring bands seldom write to the same cache line.
    constexpr double kBandCost = 100000.0;
    constexpr int kMaxBandsPerTask = 8;
    const double total = costPerItem * count;
    int tasks = std::min(workerCount(), count);
    tasks = std::max(1, std::min(tasks, int(total / kMinCostPerTask)));
    if (tasks == 1) {
        work(0, count);
        return;
    }
    auto loop = std::make_shared<SharedLoop>();
    loop->work = &work;
    loop->count = count;
    loop->bands =
        int(std::clamp(total / kBandCost, double(tasks), double(std::min(count, tasks * kMaxBandsPerTask))));
    HelperThreads::instance().post([loop] { loop->runBands(); }, tasks - 1);
    loop->runBands();
    loop->waitForAll();
}

QImage premultiplied(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied) return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage newImage(QSize size) {
    if (size.isEmpty()) return {};
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

float srgbToLinear(float v) {
    v = clamp01(v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float v) {
    v = clamp01(v);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

namespace detail {

void unpackRow(const QRgb* in, int n, float* r, float* g, float* b, float* a) {
    for (int i = 0; i < n; ++i) {
        const int ia = qAlpha(in[i]);
        // Unpremultiply; a transparent pixel has no colour to speak of and stays black. Its colour is
        // cleared and its division made by 1, so that the loop has no branch and runs several pixels
        // at a time.
        const QRgb p = ia != 0 ? in[i] : 0u;
        const float k = 1.0f / float(std::max(ia, 1));
        r[i] = float(qRed(p)) * k;
        g[i] = float(qGreen(p)) * k;
        b[i] = float(qBlue(p)) * k;
        a[i] = float(ia);
    }
}

void unpackStraightRow(const QRgb* in, int n, float* r, float* g, float* b, float* a) {
    constexpr float k = 1.0f / 255.0f;
    for (int i = 0; i < n; ++i) {
        const QRgb p = in[i];
        r[i] = float(qRed(p)) * k;
        g[i] = float(qGreen(p)) * k;
        b[i] = float(qBlue(p)) * k;
        a[i] = float(qAlpha(p));
    }
}

void packRow(const float* r, const float* g, const float* b, const float* a, int n, QRgb* out) {
    // Through int, not unsigned: the values are never negative, and the processor converts floats to
    // signed integers four at a time but has no such instruction for unsigned ones.
    for (int i = 0; i < n; ++i) {
        const int ia = int(std::min(255.0f, std::max(0.0f, a[i])) + 0.5f);
        const float alpha = float(ia);
        const int ir = int(clamp01(r[i]) * alpha + 0.5f);
        const int ig = int(clamp01(g[i]) * alpha + 0.5f);
        const int ib = int(clamp01(b[i]) * alpha + 0.5f);
        out[i] = (unsigned(ia) << 24) | (unsigned(ir) << 16) | (unsigned(ig) << 8) | unsigned(ib);
    }
}

}  // namespace detail

Curve::Curve(const std::function<float(float)>& f) {
    for (int i = 0; i < 256; ++i) values[size_t(i)] = f(float(i) / 255.0f);
    values[256] = values[255];
}

QImage applyLook(const QImage& image, float saturation, const Curve& cr, const Curve& cg, const Curve& cb) {
    return mapColors(image, 30, [&](float& r, float& g, float& b) {
        const float y = luma(r, g, b);
        r = cr(y + (r - y) * saturation);
        g = cg(y + (g - y) * saturation);
        b = cb(y + (b - y) * saturation);
    });
}

SrgbEncoder::SrgbEncoder() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kSteps + 2);
        for (int i = 0; i <= kSteps; ++i) t[size_t(i)] = linearToSrgb(float(i) / kSteps);
        t[kSteps + 1] = t[kSteps];
        return t;
    }();
    table_ = table.data();
}

const std::array<float, 256>& decodedSrgb() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[size_t(i)] = srgbToLinear(float(i) / 255.0f);
        return t;
    }();
    return table;
}

ChannelTable makeTable(const std::function<float(float)>& curve) {
    ChannelTable table{};
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(toByte(curve(float(i) / 255.0f)));
    return table;
}

QImage mapChannels(const QImage& image, const ChannelTable& tr, const ChannelTable& tg,
                   const ChannelTable& tb) {
    const QImage in = premultiplied(image);
    if (in.isNull()) return {};
    QImage out = newImage(in.size());
    if (out.isNull()) return {};
    const int w = in.width();
    parallelFor(in.height(), 4.0 * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = src[x];
                const unsigned a = qAlpha(p);
                if (a == 255) {
                    dst[x] = 0xFF000000u | (unsigned(tr[qRed(p)]) << 16) | (unsigned(tg[qGreen(p)]) << 8) |
                             tb[qBlue(p)];
                } else if (a == 0) {
                    dst[x] = 0;
                } else {
                    const auto through = [a](const ChannelTable& t, unsigned c) {
                        const unsigned straight = std::min(255u, (c * 255 + a / 2) / a);
                        return (unsigned(t[straight]) * a + 127) / 255;
                    };
                    dst[x] = (a << 24) | (through(tr, qRed(p)) << 16) | (through(tg, qGreen(p)) << 8) |
                             through(tb, qBlue(p));
                }
            }
        }
    });
    return out;
}

QImage generate(QSize size, double costPerPixel, const std::function<Pixel(float, float)>& source) {
    QImage out = newImage(size);
    if (out.isNull()) return {};
    const int w = size.width();
    parallelFor(size.height(), costPerPixel * w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) dst[x] = pack(source(float(x) + 0.5f, float(y) + 0.5f));
        }
    });
    return out;
}

namespace {

constexpr int kMaxBoxRadius = 2047;

// Sliding window along `n` elements `step` words apart: out[i] = mean of in[clamp(i-r .. i+r)], per byte
// channel. `line` holds a copy of the input so the pass may write in place.
void slide(QRgb* data, int n, int step, int radius, std::vector<QRgb>& line) {
    line.resize(size_t(n));
    for (int i = 0; i < n; ++i) line[size_t(i)] = data[size_t(i) * step];
    radius = std::min(radius, kMaxBoxRadius);
    const uint64_t window = uint64_t(2 * radius + 1);
    // Rounded reciprocal from above: ((sum + window / 2) * inv) >> 32 equals (sum + window / 2) / window
    // exactly while the sum stays below 2^32 / window, which windows under 4096 of 8-bit values do.
    const uint64_t inv = ((uint64_t(1) << 32) + window - 1) / window;
    const auto at = [&](int i) { return line[size_t(std::clamp(i, 0, n - 1))]; };
    uint64_t s[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        s[0] += qBlue(p), s[1] += qGreen(p), s[2] += qRed(p), s[3] += qAlpha(p);
    }
    const uint64_t half = window / 2;
    for (int i = 0; i < n; ++i) {
        const auto mean = [&](uint64_t v) {
            return unsigned(std::min<uint64_t>(255, ((v + half) * inv) >> 32));
        };
        data[size_t(i) * step] = (mean(s[3]) << 24) | (mean(s[2]) << 16) | (mean(s[1]) << 8) | mean(s[0]);
        const QRgb in = at(i + radius + 1), out = at(i - radius);
        s[0] += qBlue(in), s[0] -= qBlue(out);
        s[1] += qGreen(in), s[1] -= qGreen(out);
        s[2] += qRed(in), s[2] -= qRed(out);
        s[3] += qAlpha(in), s[3] -= qAlpha(out);
    }
}

}  // namespace

void boxPassHorizontal(QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return;
    const int w = image.width();
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    parallelFor(image.height(), 12.0 * w, [&](int begin, int end) {
        std::vector<QRgb> line;
        for (int y = begin; y < end; ++y) slide(reinterpret_cast<QRgb*>(bits + y * bpl), w, 1, radius, line);
    });
}

void boxPassVertical(QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return;
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const int stride = int(image.bytesPerLine() / 4);
    // Column by column within strips of columns, one strip per task. Each column walk touches one word per
    // row; strips keep neighbouring columns on the same cache lines between walks.
    parallelFor(w, 12.0 * h, [&](int begin, int end) {
        std::vector<QRgb> line;
        for (int x = begin; x < end; ++x) slide(reinterpret_cast<QRgb*>(bits) + x, h, stride, radius, line);
    });
}

std::array<int, 3> gaussianBoxRadii(double sigma) {
    // Box widths whose three passes have the variance of the Gaussian: some boxes of width wl, the rest of
    // width wl + 2 (both odd).
    constexpr int n = 3;
    if (!(sigma > 0)) return {0, 0, 0};
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i) radii[size_t(i)] = ((i < m ? wl : wu) - 1) / 2;
    return radii;
}

QImage targetAtSize(const QImage& target, QSize size) {
    const QImage in = premultiplied(target);
    if (!in.isNull() && in.size() == size) return in;
    QImage out = newImage(size);
    if (out.isNull()) return {};
    out.fill(Qt::transparent);
    if (in.isNull()) return out;
    // Both pictures share the bottom-left corner.
    const int rows = std::min(in.height(), size.height());
    const int cols = std::min(in.width(), size.width());
    for (int i = 0; i < rows; ++i) {
        const uchar* src = in.constScanLine(in.height() - 1 - i);
        uchar* dst = out.scanLine(size.height() - 1 - i);
        std::memcpy(dst, src, size_t(cols) * 4);
    }
    return out;
}

}  // namespace graphics::filters::kernels
