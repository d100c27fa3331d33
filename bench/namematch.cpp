// The compiled name match beside a naive loop that does the same work
// (upper-case the name, then look for each term in the order the expression
// gives, stopping where the answer is known), for a plain name and for
// expressions with and without many alternatives, over a list of names of
// usual length.
//
// Google Benchmark runs each side on its own, one after the other, so a
// machine whose speed drifts moves one side and not the other. The ratios
// printed at the end come from rounds instead: in each round the two sides
// of a pattern take turns, several times each, and the round's ratio is
// that of their fastest turns.
//
// Usage: bench_namematch [Google Benchmark's options] [--rounds=N (default 15)]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/door_run.h"
#include "common/namematch.h"

namespace {

// Names of usual length, each many times over in a shuffled order, as a
// scan of a file meets them: the same short list gone through again and
// again would let the processor learn every branch of both sides by heart.
const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = [] {
        const char* first[] = {"John", "Mary", "Ann", "Robert", "Elizabeth", "Bo", "Christopher",
                               "Jo", "Margaret", "William", "mary ann", "JOHN"};
        const char* last[] = {"Smith", "Jones", "Hollis", "Montgomery", "Li", "Vanderbilt",
                              "Brown", "O'Neill", "Abbott", "SMITHSON", "smith", "Quimby"};
        std::vector<std::string> all;
        for (int copy = 0; copy < 32; ++copy)
            for (const char* f : first)
                for (const char* l : last)
                    all.push_back(std::string(f) + " " + l);
        std::mt19937 rng(1931);
        std::shuffle(all.begin(), all.end(), rng);
        return all;
    }();
    return names;
}

std::string Upper(const std::string& text)
{
    std::string upper = text;
    // Only ASCII a to z change, whatever the locale; spaces and apostrophes stay. The copy is part
    // of the naive loop's measured cost.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return upper;
}

bool Has(const std::string& upper, const char* term) { return upper.find(term) != std::string::npos; }

// The naive loops, one a pattern; each is inlined where it is timed, as the
// compiled side's call is.
bool NaivePlain(const std::string& n) { return Has(Upper(n), "MARY ANN"); }
bool NaiveAndOr(const std::string& n)
{
    std::string u = Upper(n);
    return Has(u, "SMITH") && (Has(u, "JOHN") || Has(u, "MARY"));
}
bool NaiveFourOr(const std::string& n)
{
    std::string u = Upper(n);
    return Has(u, "JONES") || Has(u, "BROWN") || Has(u, "LI") || Has(u, "WILSON");
}
bool NaiveOrAndOr(const std::string& n)
{
    std::string u = Upper(n);
    return (Has(u, "JOHN") || Has(u, "MARY")) && (Has(u, "SMITH") || Has(u, "JONES"));
}

// Every name once, count times over; the number of matches keeps the work.
template <typename F>
int64_t OverNames(const F& match, int count)
{
    int64_t hits = 0;
    for (int k = 0; k < count; ++k)
        for (const std::string& name : Names())
            hits += match(name);
    return hits;
}

// Nanoseconds a name, over all names count times.
template <typename F>
double Turn(const F& match, int count)
{
    auto start = bench::Clock::now();
    benchmark::DoNotOptimize(OverNames(match, count));
    return 1e6 * bench::Milliseconds(bench::Clock::now() - start) /
           static_cast<double>(count * static_cast<int>(Names().size()));
}

struct Figures {
    std::string What;
    std::vector<double> Ratios, CompiledNs, NaiveNs;
};

std::vector<Figures>& AllFigures()
{
    static std::vector<Figures> all;
    return all;
}

// A round of each pattern, in the order they were added.
std::vector<std::function<void(Figures&)>>& Rounds()
{
    static std::vector<std::function<void(Figures&)>> rounds;
    return rounds;
}

// One pattern: its two sides registered with Google Benchmark, and the
// rounds for the summary.
struct Pattern {
    const char* Label;
    const char* Text;
};

template <bool (*NaiveMatch)(const std::string&)>
void AddPattern(const Pattern& p)
{
    auto compiled = [pattern = CompileNamePattern(p.Text)](const std::string& n) {
        return MatchesName(pattern, n);
    };
    auto naive = [](const std::string& n) { return NaiveMatch(n); };
    // The two sides answer alike, or the figures compare different work.
    for (const std::string& name : Names())
        if (compiled(name) != naive(name))
            bench::Fail(std::string("the two sides disagree on ") + p.Text + " ~ " + name);
    const int64_t names = static_cast<int64_t>(Names().size());
    benchmark::RegisterBenchmark((std::string(p.Label) + "Compiled").c_str(),
                                 [=](benchmark::State& state) {
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(OverNames(compiled, 1));
                                     state.SetItemsProcessed(state.iterations() * names);
                                 });
    benchmark::RegisterBenchmark((std::string(p.Label) + "Naive").c_str(),
                                 [=](benchmark::State& state) {
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(OverNames(naive, 1));
                                     state.SetItemsProcessed(state.iterations() * names);
                                 });
    Rounds().push_back([=](Figures& f) {
        constexpr int Turns = 3;
        constexpr int Count = 6;  // 27,648 names a turn, a fraction of a millisecond
        double best[2] = {1e9, 1e9};
        for (int t = 0; t < Turns; ++t)
            // Which side goes first changes each turn.
            for (int side : {t % 2, 1 - t % 2})
                best[side] = std::min(best[side], side == 0 ? Turn(compiled, Count) : Turn(naive, Count));
        f.CompiledNs.push_back(best[0]);
        f.NaiveNs.push_back(best[1]);
        f.Ratios.push_back(best[1] / best[0]);
    });
    AllFigures().push_back({std::string(p.Label) + " \"" + p.Text + "\"", {}, {}, {}});
}

void PrintRounds(int rounds)
{
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < Rounds().size(); ++i)
            Rounds()[i](AllFigures()[i]);
    std::printf("a name matched, compiled form beside a naive upper-case-and-find loop, %d rounds "
                "(the two in turn, the faster of three turns each); medians, then the ratio's "
                "min / median / max:\n",
                rounds);
    for (const Figures& f : AllFigures())
        std::printf("  %-34s %6.1f ns a name   naive loop %6.1f ns   ratio %5.2f / %5.2f / %5.2f\n",
                    f.What.c_str(), bench::Quantile(f.CompiledNs, 0.5),
                    bench::Quantile(f.NaiveNs, 0.5), bench::Quantile(f.Ratios, 0),
                    bench::Quantile(f.Ratios, 0.5), bench::Quantile(f.Ratios, 1));
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    // Our own option, taken out before Google Benchmark reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    AddPattern<NaivePlain>({"Plain", "mary ann"});
    AddPattern<NaiveAndOr>({"AndOr", "smith&(john|mary)"});
    AddPattern<NaiveFourOr>({"FourOr", "jones|brown|li|wilson"});
    AddPattern<NaiveOrAndOr>({"OrAndOr", "(john|mary)&(smith|jones)"});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRounds(rounds);
    return 0;
}
