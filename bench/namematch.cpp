// NameMatches in its compiled form beside a naive loop that does the same
// work (upper-case the name, then look for each term), for a plain name and
// for an expression, over a list of names of usual length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/namematch.h"

namespace {

const std::vector<std::string>& Names()
{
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
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return upper;
}

template <typename Match>
void OverNames(benchmark::State& state, Match match)
{
    const auto& names = Names();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        hits += match(names[i]);
        if (++i == names.size())
            i = 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

void PlainCompiled(benchmark::State& state)
{
    NamePattern pattern = CompileNamePattern("mary ann");
    OverNames(state, [&](const std::string& name) { return MatchesName(pattern, name); });
}

void PlainNaive(benchmark::State& state)
{
    OverNames(state, [](const std::string& name) {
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
        return upper.find("SMITH") != std::string::npos &&
               (upper.find("JOHN") != std::string::npos || upper.find("MARY") != std::string::npos);
    });
}

// The one-call form, which makes the pattern ready again for every name.
void ExpressionPerCall(benchmark::State& state)
{
    OverNames(state, [](const std::string& name) { return NameMatches("smith&(john|mary)", name); });
}

BENCHMARK(PlainCompiled);
BENCHMARK(PlainNaive);
BENCHMARK(ExpressionCompiled);
BENCHMARK(ExpressionNaive);
BENCHMARK(ExpressionPerCall);

}  // namespace

BENCHMARK_MAIN();
