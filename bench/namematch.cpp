// NameMatches in its compiled form beside a naive loop that does the same
// work (upper-case the name, then look for each term), for a plain name and
// for an expression, over a list of names of usual length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/door_run.h"
#include "common/namematch.h"

namespace {

const std::vector<std::string>& Names()
{
    // Built once, on the first call, which OverNames makes before its timed loop. The 12 by 12
    // parts give 144 names in mixed case; the naive loops find 12 hits for the plain name and 12
    // for the expression.
    static const std::vector<std::string> names = [] {
        const char* first[] = {"John", "Mary", "Ann", "Robert", "Elizabeth", "Bo", "Christopher",
                               "Jo", "Margaret", "William", "mary ann", "JOHN"};
        const char* last[] = {"Smith", "Jones", "Hollis", "Montgomery", "Li", "Vanderbilt",
                              "Brown", "O'Neill", "Abbott", "SMITHSON", "smith", "Quimby"};
        std::vector<std::string> all;
        for (const char* f : first)
            for (const char* l : last)
                all.push_back(std::string(f) + " " + l);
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

// Match is a template parameter so that each lambda can be inlined, with no indirect call added to
// the few nanoseconds measured.
template <typename Match>
void OverNames(benchmark::State& state, Match match)
{
    const auto& names = Names();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        hits += match(names[i]);
        // Wraps by comparison, which spares the timed loop a division.
        if (++i == names.size())
            i = 0;
    }
    // Using the sum keeps the compiler from dropping the matches as dead work.
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

void PlainCompiled(benchmark::State& state)
{
    // Compiled outside the timed loop, so only the matching is measured; ExpressionPerCall shows
    // the cost with the preparation included.
    NamePattern pattern = CompileNamePattern("mary ann");
    OverNames(state, [&](const std::string& name) { return MatchesName(pattern, name); });
}

void PlainNaive(benchmark::State& state)
{
    OverNames(state, [](const std::string& name) {
        // The term is already in capitals, so only the name needs converting.
        return Upper(name).find("MARY ANN") != std::string::npos;
    });
}

void ExpressionCompiled(benchmark::State& state)
{
    NamePattern pattern = CompileNamePattern("smith&(john|mary)");
    OverNames(state, [&](const std::string& name) { return MatchesName(pattern, name); });
}

void ExpressionNaive(benchmark::State& state)
{
    OverNames(state, [](const std::string& name) {
        std::string upper = Upper(name);
        // Stops at the first term that settles the answer: a name without SMITH is never searched
        // for the other two.
        return upper.find("SMITH") != std::string::npos &&
               (upper.find("JOHN") != std::string::npos || upper.find("MARY") != std::string::npos);
    });
}

// The one-call form, which makes the pattern ready again for every name.
void ExpressionPerCall(benchmark::State& state)
{
    OverNames(state, [](const std::string& name) { return NameMatches("smith&(john|mary)", name); });
}

// The function names become the benchmark names, and main looks them up as kind plus "Compiled" or
// "Naive". A renamed function would drop out of the summary without an error.
BENCHMARK(PlainCompiled);
BENCHMARK(PlainNaive);
BENCHMARK(ExpressionCompiled);
BENCHMARK(ExpressionNaive);
BENCHMARK(ExpressionPerCall);

// Prints as usual, and keeps each benchmark's time for the summary.
struct Summary : benchmark::ConsoleReporter {
    Summary() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The time is per iteration, in nanoseconds as no benchmark here sets another unit. A
        // later run under the same name replaces the earlier one.
        for (const Run& run : runs)
            Nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class does the usual printing, so without this call the table would be missing.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    std::printf("a name matched, compiled form beside a naive upper-case-and-find loop:\n");
    for (const char* kind : {"Plain", "Expression"}) {
        auto compiled = summary.Nanoseconds.find(std::string(kind) + "Compiled");
        auto naive = summary.Nanoseconds.find(std::string(kind) + "Naive");
        // A filter on the command line may have left out either of the pair, and then there is no
        // ratio to print.
        if (compiled != summary.Nanoseconds.end() && naive != summary.Nanoseconds.end())
            bench::PrintFigure(std::string(kind) + (kind[0] == 'P' ? " \"mary ann\"" : " \"smith&(john|mary)\""),
                               1000 / compiled->second, "naive loop", 1000 / naive->second,
                               "M names/s", 0);
    }
    return 0;
}
