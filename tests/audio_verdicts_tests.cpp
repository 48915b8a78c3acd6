/*
 * Feeds made-up note lists to the judging functions and compares the outcome, the wording of the
 * lines and, in places, the worst length error. played() builds a flawless list, a case's lambda
 * spoils something in it, and the judge gets the result. With the three figures played together
 * the sweep holds indexes 0 to 6, the trill 7 to 12 and the arpeggio 13 to 16, which is how the
 * bare indexes in the cases are to be read. The expected texts contain start times, so a change to
 * a figure, to the first start or to the pause in played() changes them too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio_verdicts.h"

// The sound tests' verdicts on the analyser's notes: a run of keys must be
// told whole, off only in length (played again on a busy machine) or wrong,
// with lines that say which note.

namespace {
// The note length in ms comes first, then the frequencies asked for. Seven notes of 75 ms take 525
// ms, so a figure played after this one begins at 500 + 525 + 1000 = 2025 ms.
const Figure SWEEP{75, {100, 300, 500, 700, 900, 1100, 1300}};
const Figure TRILL{75, {100, 150, 100, 150, 100, 150}};
// After the sweep and the trill this begins at 2025 + 450 + 1000 = 3475 ms, and its fourth note at
// 3775 ms.
const Figure ARPEGGIO{100, {262, 330, 392, 523}};

// The figures played one after another, every note exact and at what the
// speaker sounds, each sound a second after the last.
std::vector<ReportedNote> played(const std::vector<Figure>& figures) {
    std::vector<ReportedNote> notes;
    double at_ms = 500;
    for (std::size_t s = 0; s < figures.size(); ++s) {
        for (double hz : figures[s].frequencies_hz) {
            // Sounds are numbered from 0 here, while the lines of sounds_whole and sweep_whole
            // count sounds and notes from 1.
            notes.push_back(
                {static_cast<int>(s), at_ms, figures[s].note_ms, audio_verdicts::sounding_hz(hz)});
            // Notes of one figure touch end to end, so a hole made by hole_at is the only silence
            // inside a sound.
            at_ms += figures[s].note_ms;
        }
        at_ms += 1000;
    }
    return notes;
}

std::vector<std::string> texts(const SoundVerdict& verdict) {
    std::vector<std::string> lines;
    for (const NoteFinding& finding : verdict.findings) lines.push_back(finding.text);
    return lines;
}

using Change = std::function<void(std::vector<ReportedNote>&)>;

// The sound from note `index` on, hole_ms later and a sound further: with
// part_ms > 0, that note is heard part_ms long before the hole and the rest
// after it.
void hole_at(std::vector<ReportedNote>& notes, std::size_t index, double part_ms, double hole_ms) {
    // A hole inside a note turns one entry into two whose lengths still add up to the note's: 75
    // ms cut at 70.323 leaves a rest of 4.677 ms. part_ms must stay below the note's length, or
    // nothing is left for the rest.
    if (part_ms > 0) {
        ReportedNote rest = notes[index];
        rest.start_ms += part_ms;
        rest.length_ms -= part_ms;
        notes[index].length_ms = part_ms;
        notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest);
        // The part before the hole keeps its time and sound; the shift below begins with the rest.
        ++index;
    }
    for (std::size_t n = index; n < notes.size(); ++n) {
        notes[n].start_ms += hole_ms;
        // The silence makes what follows a new sound, so the notes behind two holes end up two
        // sounds further.
        ++notes[n].sound;
    }
}
}  // namespace

TEST(AudioVerdicts, ReadsTheNotesOfTheReportAnalyseAudioWrites) {
    const ReportedNote note{1, 523.6456, 75.0214, 100.0071};
    EXPECT_EQ(report_line(3, note),
              "note 3 sound 1 start_ms 523.646 length_ms 75.021 frequency_hz 100.007");
    // The lines that are not notes, and the last one that only begins like a note, must be passed
    // over without ending the reading or adding an entry.
    const std::string report = "samples 106496 peak 5941\n" + report_line(0, note) + "\n" +
                               report_line(1, {2, 600, 74.979, 1301.178}) +
                               "\nsilence_after_ms 410.917\nnote broken\n";
    const std::vector<ReportedNote> notes = notes_of_report(report);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].sound, 1);
    // What is read back is the printed value with its three decimals, not the 523.6456 that went
    // in.
    EXPECT_DOUBLE_EQ(notes[0].start_ms, 523.646);
    EXPECT_DOUBLE_EQ(notes[0].length_ms, 75.021);
    EXPECT_DOUBLE_EQ(notes[0].frequency_hz, 100.007);
    EXPECT_EQ(notes[1].sound, 2);
    EXPECT_DOUBLE_EQ(notes[1].frequency_hz, 1301.178);
    EXPECT_TRUE(notes_of_report("").empty());
}

TEST(AudioVerdicts, SoundsWholeTellsLengthsFromFaults) {
    struct Case {
        const char* what;
        Change change;
        SoundOutcome outcome;
        std::vector<std::string> lines;
        // The largest distance from a wanted length. It is kept even when it is within the
        // tolerance, as the case of 75.1 ms shows with 0.1.
        double worst_error_ms;
    };
    // A length error alone gives LENGTHS_ONLY; one wrong frequency makes the whole verdict a
    // FAULT, though the long or short notes are still listed beside it. The note at 1294 Hz is 6
    // Hz from 1300, inside the 6.5 Hz that 0.5 % allows, but 7.2 Hz from the 1301.2 Hz that
    // sounds. A lost note gives the count only, since the notes after it no longer line up.
    const Case cases[] = {
        {"as played", [](auto&) {}, SoundOutcome::WHOLE, {}, 0},
        {"a length within the tolerance",
         [](auto& n) { n[3].length_ms = 75.1; },
         SoundOutcome::WHOLE,
         {},
         0.1},
        {"the arpeggio falling",
         [](auto& n) {
             // Swapping the outer and the inner pair turns the rising figure round; sounds_whole
             // takes that as whole too.
             std::swap(n[13].frequency_hz, n[16].frequency_hz);
             std::swap(n[14].frequency_hz, n[15].frequency_hz);
         },
         SoundOutcome::WHOLE,
         {},
         0},
        {"a note too long",
         [](auto& n) { n[2].length_ms = 75.3; },
         SoundOutcome::LENGTHS_ONLY,
         {"sound 1 note 3: 75.300 ms long at 650.0 ms, wanted 75"},
         0.3},
        // Within 0.5 % of 1300 Hz, but not of the 1301.2 Hz the speaker sounds.
        {"a note at the frequency asked, not the one sounded",
         [](auto& n) { n[6].frequency_hz = 1294; },
         SoundOutcome::FAULT,
         {"sound 1 note 7: 1294.0 Hz, wanted 1301.2"},
         0},
        {"a wrong note and a long one",
         [](auto& n) { n[8].frequency_hz = 152, n[0].length_ms = 74.8; },
         SoundOutcome::FAULT,
         {"sound 1 note 1: 74.800 ms long at 500.0 ms, wanted 75",
          "sound 2 note 2: 152.0 Hz, wanted 150.0"},
         0.2},
        {"a note lost",
         [](auto& n) { n.erase(n.begin() + 4); },
         SoundOutcome::FAULT,
         {"sound 1: 6 notes, wanted 7"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list for each case, because the change alters it in place.
        std::vector<ReportedNote> notes = played({SWEEP, TRILL, ARPEGGIO});
        c.change(notes);
        const SoundVerdict verdict = sounds_whole(notes, {SWEEP, TRILL, ARPEGGIO}, 0.1);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(texts(verdict), c.lines);
        EXPECT_NEAR(verdict.worst_error_ms, c.worst_error_ms, 1e-9);
    }
    // The arpeggio broken in two: every note is listed with its sound.
    std::vector<ReportedNote> broken = played({SWEEP, TRILL, ARPEGGIO});
    // The arpeggio's last two notes move to a fourth sound, so the figures can't be matched to the
    // sounds one by one.
    broken[15].sound = broken[16].sound = 3;
    const SoundVerdict verdict = sounds_whole(broken, {SWEEP, TRILL, ARPEGGIO}, 0.1);
    EXPECT_EQ(verdict.outcome, SoundOutcome::FAULT);
    const std::vector<std::string> lines = texts(verdict);
    // One heading and 7 + 6 + 4 = 17 notes.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "4 sounds heard, wanted 3:");
    EXPECT_EQ(lines[1], "  sound 1: 100.0 Hz at 500.0 ms, 75.000 ms long");
    EXPECT_EQ(lines[17], "  sound 4: 523.1 Hz at 3775.0 ms, 100.000 ms long");
}

TEST(AudioVerdicts, SweepWholeStopsAtItsFirstFault) {
    struct Case {
        const char* what;
        Change change;
        SoundOutcome outcome;
        std::vector<std::string> lines;
    };
    // A silence is forgiven as a missed cycle up to a limit that lies between the 10.678 ms
    // accepted here and the 11 ms refused. The split notes are then joined again before they are
    // counted; a hole that is too long leaves them apart, so the count of 8 is the fault. In the
    // case broken in two, the later note of 70 ms goes unmentioned because the judging has already
    // stopped. Where two holes are made, the later one comes first, since splitting note 3 moves
    // the indexes behind it.
    const Case cases[] = {
        {"as played", [](auto&) {}, SoundOutcome::WHOLE, {}},
        {"two notes too long",
         [](auto& n) { n[5].length_ms = n[6].length_ms = 78; },
         SoundOutcome::LENGTHS_ONLY,
         {"note 6: 78.000 ms long at 875.0 ms", "note 7: 78.000 ms long at 950.0 ms"}},
        {"broken in two, a later note long",
         [](auto& n) { hole_at(n, 4, 0, 50), n[6].length_ms = 70; },
         SoundOutcome::FAULT,
         {"note 5: 900.5 Hz in sound 2, wanted 900.5"}},
        {"a note too many",
         [](auto& n) { n.push_back(n[6]); },
         SoundOutcome::FAULT,
         {"8 notes heard, wanted 7"}},
        {"a cycle missed in a note: played again",
         [](auto& n) { hole_at(n, 5, 70.323, 5.333); },
         SoundOutcome::LENGTHS_ONLY,
         {"note 6: a hole of 5.333 ms at 945.3 ms (a cycle missed)"}},
        {"a cycle missed between two notes, in two notes: played again",
         [](auto& n) { hole_at(n, 6, 0, 10.678), hole_at(n, 2, 30, 5.333); },
         SoundOutcome::LENGTHS_ONLY,
         {"note 3: a hole of 5.333 ms at 680.0 ms (a cycle missed)",
          "note 6: a hole of 10.678 ms at 955.3 ms (a cycle missed)"}},
        {"a cycle missed, the rest of the note heard in two parts: played again",
         [](auto& n) {
             // Note 5 begins at 800 ms, so the hole is at 844.0 ms and the remaining 30.990 ms
             // land at index 5.
             hole_at(n, 4, 44.010, 5.355);
             n.insert(n.begin() + 6, n[5]);
             // The rest becomes 3.914 and 27.076 ms without a gap; with the 44.010 ms before the
             // hole that is 75 again.
             n[5].length_ms = 3.914, n[6].start_ms += 3.914, n[6].length_ms -= 3.914;
         },
         SoundOutcome::LENGTHS_ONLY,
         {"note 5: a hole of 5.355 ms at 844.0 ms (a cycle missed)"}},
        {"a note in two parts with no hole",
         [](auto& n) {
             n.insert(n.begin() + 5, n[4]);
             // The parts of 30 and 45 ms touch, so there is no missed cycle to explain the extra
             // entry and it counts as a note too many.
             n[4].length_ms = 30, n[5].start_ms += 30, n[5].length_ms -= 30;
         },
         SoundOutcome::FAULT,
         {"8 notes heard, wanted 7"}},
        {"a hole longer than a cycle",
         [](auto& n) { hole_at(n, 5, 70, 11); },
         SoundOutcome::FAULT,
         {"8 notes heard, wanted 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ReportedNote> notes = played({SWEEP});
        c.change(notes);
        const SoundVerdict verdict = sweep_whole(notes, SWEEP, 0.1);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(texts(verdict), c.lines);
    }
}

TEST(AudioVerdicts, NotesAsWantedJudgesEachNoteInItsSound) {
    std::vector<WantedNote> wanted;
    for (double hz : SWEEP.frequencies_hz) wanted.push_back({hz, 0});
    for (double hz : TRILL.frequencies_hz) wanted.push_back({hz, 1});
    std::vector<ReportedNote> notes = played({SWEEP, TRILL});
    // notes_as_wanted counts notes and sounds from 0, unlike sounds_whole, so this index is also
    // the number in the text.
    notes[7].sound = 0;  // the trill's first note joined to the sweep
    notes[2].length_ms = 75.25;
    // Off by 0.05 ms, within the tolerance of 0.1, so it must not add a third finding.
    notes[12].length_ms = 74.95;
    const SoundVerdict verdict = notes_as_wanted(notes, wanted, 75, 0.1);
    EXPECT_EQ(verdict.outcome, SoundOutcome::FAULT);
    ASSERT_EQ(verdict.findings.size(), 2u);
    EXPECT_FALSE(verdict.findings[0].fault);
    EXPECT_EQ(verdict.findings[0].text, "note 2 lasted 75.250 ms");
    EXPECT_TRUE(verdict.findings[1].fault);
    EXPECT_EQ(verdict.findings[1].text, "note 7: 100.007 Hz in sound 0, wanted 100 Hz in sound 1");
    EXPECT_NEAR(verdict.worst_error_ms, 0.25, 1e-9);

    // As far as both go: the count is checked on its own.
    notes = played({SWEEP, TRILL});
    // Nine notes against thirteen wanted: the sweep and two notes of the trill are judged, and the
    // missing four are no fault.
    notes.resize(9);
    EXPECT_EQ(notes_as_wanted(notes, wanted, 75, 0.1).outcome, SoundOutcome::WHOLE);
    notes[8].length_ms = 75.2;
    EXPECT_EQ(notes_as_wanted(notes, wanted, 75, 0.1).outcome, SoundOutcome::LENGTHS_ONLY);
}

TEST(AudioVerdicts, SoundAsWantedLetsOneNoteBeCutShort) {
    constexpr double BUFFER_MS = 10.7;
    struct Case {
        const char* what;
        Change change;
        bool one_cut;
        SoundOutcome outcome;
        std::vector<std::string> lines;
    };
    // Here a length may be off by up to a buffer, and a note that differs is listed even when it
    // passes, as the 80 ms one does. 56.334 ms is 18.666 short, more than 10.7, and passes only as
    // the one permitted cut. Of two short notes the first uses up that permission. It covers short
    // notes only, so the note of 3075 ms is a fault all the same.
    const Case cases[] = {
        {"whole, a note off by less than a buffer",
         [](auto& n) { n[1].length_ms = 80; },
         false,
         SoundOutcome::WHOLE,
         {"note 2: 80.000 ms"}},
        {"one note cut",
         [](auto& n) { n[2].length_ms = 56.334; },
         true,
         SoundOutcome::WHOLE,
         {"note 3: 56.334 ms", "  (cut by the stop)"}},
        {"a cut where none may be",
         [](auto& n) { n[2].length_ms = 56.334; },
         false,
         SoundOutcome::FAULT,
         {"note 3: 56.334 ms"}},
        {"two notes cut",
         [](auto& n) { n[2].length_ms = n[3].length_ms = 50; },
         true,
         SoundOutcome::FAULT,
         {"note 3: 50.000 ms", "  (cut by the stop)", "note 4: 50.000 ms"}},
        {"a note held by the stop",
         [](auto& n) { n[2].length_ms = 3075; },
         true,
         SoundOutcome::FAULT,
         {"note 3: 3075.000 ms"}},
        {"a wrong note and one too many",
         [](auto& n) { n[1].frequency_hz = 310, n.insert(n.begin() + 7, n[6]); },
         false,
         SoundOutcome::FAULT,
         {"note 2: 310.000 Hz, wanted 300", "an extra note of 1301.178 Hz", "8 notes, wanted 7"}},
    };
    // The sweep is the second sound; a long note of the first is none of its business.
    const auto second_sweep = [](const Change& change) {
        std::vector<ReportedNote> notes = played({SWEEP});
        for (ReportedNote& note : notes) note.sound = 1;
        change(notes);
        // Put in front only after the change, so that the cases' indexes count from the sweep's
        // first note.
        notes.insert(notes.begin(), {0, 0, 3000, 100});
        return notes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundVerdict verdict =
            sound_as_wanted(second_sweep(c.change), 1, SWEEP, BUFFER_MS, c.one_cut);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(texts(verdict), c.lines);
    }
    // A note lost: every later one is at its neighbour's place.
    const SoundVerdict lost = sound_as_wanted(second_sweep([](auto& n) { n.erase(n.begin()); }), 1,
                                              SWEEP, BUFFER_MS, true);
    EXPECT_EQ(lost.outcome, SoundOutcome::FAULT);
    // Only the last line is compared, as the lines before it are about the shifted notes.
    EXPECT_EQ(texts(lost).back(), "6 notes, wanted 7");
}

TEST(AudioVerdicts, TellsALateNoteAndTheLongestOne) {
    // The trill's notes of 100 Hz begin at 2025, 2175 and 2325 ms.
    const std::vector<ReportedNote> notes = played({SWEEP, TRILL});
    // The start must be later than the time given, not equal to it: the last 100 Hz note begins at
    // 2325, so 2324 finds it and 2325 does not.
    EXPECT_TRUE(heard_after(notes, 2324, 100));
    EXPECT_FALSE(heard_after(notes, 2325, 100));
    // The note sounds at 100.007 Hz, so 0.893 Hz away still matches and 1.093 Hz away does not.
    EXPECT_TRUE(heard_after(notes, 0, 100.9));
    EXPECT_FALSE(heard_after(notes, 0, 101.1));
    EXPECT_DOUBLE_EQ(longest_note_ms(notes), 75);
    EXPECT_DOUBLE_EQ(longest_note_ms({}), 0);
}
