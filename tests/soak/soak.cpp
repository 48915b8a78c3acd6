// One million random key presses on the headless face, in virtual time: every
// response must leave the speaker silent and draw exactly its share of random
// values, memory must stay flat once the run is under way, and a second run of
// the same keys must end with the same picture, random state, speaker record
// and clock. Exits 0 when all of that holds.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/random.h"
#include "control/control.h"
#include "display/display_services.h"
#include "display/graphics_startup.h"
#include "key_model.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_face.h"
#include "platform/platform_testing.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#ifdef SOAK_UNDER_ASAN
// The allocator's count of live bytes, without the freed ones it holds back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr long DEFAULT_KEY_PRESSES = 1000000;
constexpr long CHECKPOINT_DIVISOR = 10;  // memory is first measured after a tenth of the run
// Resident memory may grow by a few pages (stack, lazily mapped code) after
// the first tenth; a leak of even a few bytes per key would show as megabytes.
constexpr long RSS_SLACK_KB = 512;

struct Measures {
    uint64_t picture_hash = 0;
    uint32_t random_state = 0;
    std::size_t speaker_switches = 0;
    int32_t clock_ms = 0;
    std::size_t heap_bytes_at_checkpoint = 0;
    std::size_t heap_bytes_at_end = 0;
    long max_rss_kb_at_checkpoint = 0;
    long max_rss_kb_at_end = 0;
};

std::size_t heap_bytes_in_use() {
#ifdef SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long max_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

[[noreturn]] void fail(const char* what, long key_number, int16_t key) {
    std::printf("soak: %s after key press %ld (code %d)\n", what, key_number, key);
    std::exit(1);
}

// The keys of one run come from a generator of their own (xorshift32), so
// the program's random source is touched by nothing but the effects. The
// stream holds single and double question marks but never three in a row;
// three end the run once all presses are made.
struct KeySource {
    long presses_wanted = 0;
    long presses_made = 0;
    int quit_keys_sent = 0;
    uint32_t xorshift = 0x9E3779B9u;
    int16_t last_key = -1;
    key_model::Generator model;
    key_model::QuitCounter quit;
    uint8_t start_port = 0;
    Measures* measures = nullptr;
};

KeySource source;

// Called by the key loop whenever it wants a key: the response to the key
// before is complete by now, so this is where it is checked.
int16_t soak_read_key() {
    if (headless_speaker_sounding() || system_control_port() != source.start_port) {
        fail("the speaker was left on", source.presses_made, source.last_key);
    }
    if (random_state() != source.model.state) {
        fail("the random source drew a wrong number of values", source.presses_made,
             source.last_key);
    }
    if (source.presses_made == source.presses_wanted / CHECKPOINT_DIVISOR) {
        source.measures->heap_bytes_at_checkpoint = heap_bytes_in_use();
        source.measures->max_rss_kb_at_checkpoint = max_rss_kb();
    }

    int16_t key = key_model::QUESTION_MARK;
    if (source.presses_made < source.presses_wanted) {
        do {
            uint32_t x = source.xorshift;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            source.xorshift = x;
            key = static_cast<int16_t>(x >> 24);
        } while (key == key_model::QUESTION_MARK && source.quit.question_marks_in_a_row == 2);
        ++source.presses_made;
    } else {
        ++source.quit_keys_sent;
    }
    if (source.quit.take(key)) key_model::respond(key, source.model);
    source.last_key = key;
    return key;
}

Measures soak_run(long presses) {
    Measures measures;
    headless_reset();
    restart_random();
    source = KeySource{};
    source.presses_wanted = presses;
    source.measures = &measures;
    source.start_port = system_control_port();

    static PlatformFace face;
    face = *headless_platform_face();
    face.read_key = soak_read_key;
    install_platform_face(&face);

    ScreenInfo screen{};
    if (!start_graphics(screen)) fail("the graphics did not start", 0, 0);
    run_key_loop(screen);
    if (source.presses_made != presses || source.quit_keys_sent != 3 || !source.quit.loop_over) {
        fail("the key loop ended at the wrong key", source.presses_made, source.last_key);
    }

    measures.heap_bytes_at_end = heap_bytes_in_use();
    measures.max_rss_kb_at_end = max_rss_kb();
    const IndexedPicture& picture = screen_picture();
    measures.picture_hash = key_model::hash_bytes(picture.pixels, sizeof picture.pixels);
    measures.picture_hash =
        key_model::hash_bytes(picture.palette, sizeof picture.palette, measures.picture_hash);
    measures.random_state = random_state();
    measures.speaker_switches = headless_speaker_switch_total();
    measures.clock_ms = headless_clock_ms();
    return measures;
}

void report(const char* name, const Measures& m) {
    std::printf(
        "%s: picture %016llx, random state %08x, %zu speaker switches, clock %d ms, "
        "heap %zu -> %zu bytes, max RSS %ld -> %ld KiB\n",
        name, static_cast<unsigned long long>(m.picture_hash), m.random_state, m.speaker_switches,
        m.clock_ms, m.heap_bytes_at_checkpoint, m.heap_bytes_at_end, m.max_rss_kb_at_checkpoint,
        m.max_rss_kb_at_end);
}

}  // namespace

int main(int argument_count, char** arguments) {
    const long presses = argument_count > 1 ? std::atol(arguments[1]) : DEFAULT_KEY_PRESSES;
    if (presses < CHECKPOINT_DIVISOR) {
        std::printf("usage: %s [key presses, at least %ld]\n", arguments[0], CHECKPOINT_DIVISOR);
        return 2;
    }

    const Measures first = soak_run(presses);
    report("first run", first);
    const Measures second = soak_run(presses);
    report("second run", second);

    bool ok = true;
    if (first.heap_bytes_at_end != first.heap_bytes_at_checkpoint) {
        std::printf("soak: heap in use changed between a tenth of the run and its end\n");
        ok = false;
    }
    if (first.max_rss_kb_at_end > first.max_rss_kb_at_checkpoint + RSS_SLACK_KB) {
        std::printf("soak: resident memory grew by more than %ld KiB\n", RSS_SLACK_KB);
        ok = false;
    }
    if (first.picture_hash != second.picture_hash || first.random_state != second.random_state ||
        first.speaker_switches != second.speaker_switches || first.clock_ms != second.clock_ms) {
        std::printf("soak: the two runs of the same keys ended differently\n");
        ok = false;
    }
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
