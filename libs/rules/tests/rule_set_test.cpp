// Rule sets: rules priorities bound by label and kept free of loops, the levels AdjustPriorities
// derives, removal of a rule with its priorities, and copies whose priorities name their own rules.
#include "libs/rules/rules.h"
#include "libs/rules/tests/rule_builders.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rule_builders;

// Builds rule sets from one-letter labels, adds "higher over lower" priorities and checks which
// are accepted and what levels follow. Each test gets a new `set_`, which addRules fills first,
// because a priority can only be bound to labels the set already has. Levels are read after
// AdjustPriorities, which has to run again once priorities are added. The helpers find rules by
// label, since the set holds its own clones and not the objects passed in.
class RuleSetTest : public PlatformTest {
protected:
    // Rules labelled by the letters, in order.
    void addRules(const char* labels) {
        // Each letter becomes a terminated one-character string, so "AB" adds rules "A" and "B" at
        // indexes 0 and 1. The helper returns void because the ASSERT macros need that.
        for (const char* l = labels; *l; ++l) {
            const char label[2] = {*l, '\0'};
            ASSERT_TRUE(set_.addRule(NamedRule(label).get()));
        }
    }
    // The result is the set's own rule, valid only while the set holds it, or null when no label
    // matches. Each rule must have a label, as it is read without a check.
    CRule* rule(const char* label) {
        for (int i = 0; i < set_.getRulesCount(); ++i) {
            if (set_.getRule(i)->getRuleLabel()->getName() == label) return set_.getRule(i);
        }
        return nullptr;
    }
    // The priority "higher over lower", naming rules by label through stand-ins outside the set.
    bool over(const char* higher, const char* lower) {
        auto h = NamedRule(higher);
        auto l = NamedRule(lower);
        return set_.addRulesPriority(Over(h.get(), l.get()).get());
    }
    int level(const char* label) {
        CRule* r = rule(label);
        // The value -1 marks a missing rule or one without a priority, so it can't be confused
        // with level 0, the lowest.
        return r && r->getPriority() ? r->getPriority()->getLevel() : -1;
    }

    CRuleSet set_;
};

TEST_F(RuleSetTest, Priorities_AreBoundToTheSetsRulesByLabel) {
    addRules("AB");
    auto a = NamedRule("A");
    auto b = NamedRule("B");
    auto priority = Over(a.get(), b.get());
    ASSERT_TRUE(set_.addRulesPriority(priority.get()));
    ASSERT_EQ(set_.getRulesPrioritysCount(), 1);
    EXPECT_EQ(set_.getRulesPriority(0)->getHigherRule(), rule("A"));
    EXPECT_EQ(set_.getRulesPriority(0)->getLowerRule(), rule("B"));
    EXPECT_EQ(set_.getRulesPriority(0)->getParent(), &set_);
    EXPECT_EQ(priority->getHigherRule(), rule("A")) << "the caller's priority is bound too";
    EXPECT_FALSE(set_.addRulesPriority(priority.get())) << "an equal priority";
    EXPECT_FALSE(over("A", "Q")) << "a label the set lacks";
    EXPECT_FALSE(set_.addRulesPriority(nullptr));
    // A priority that names no rules at all has no label to bind by.
    CRulesPriority unbound;
    EXPECT_FALSE(set_.addRulesPriority(&unbound));
    EXPECT_EQ(set_.getRulesPrioritysCount(), 1);

    // A label without a name can't identify a rule, so the setter refuses it just as it refuses
    // null, and the earlier binding stays.
    CRule unlabelled;
    CRuleLabel empty;
    unlabelled.setRuleLabel(&empty);
    EXPECT_FALSE(set_.getRulesPriority(0)->setHigherRule(&unlabelled));
    EXPECT_FALSE(set_.getRulesPriority(0)->setHigherRule(nullptr));
    EXPECT_EQ(set_.getRulesPriority(0)->getHigherRule(), rule("A"));
}

TEST_F(RuleSetTest, Priorities_ThatCloseALoop_AreRefused) {
    addRules("ABCX");
    ASSERT_TRUE(over("A", "B"));
    ASSERT_TRUE(over("B", "C"));
    struct Case {
        const char* higher;
        const char* lower;
        bool accepted;
    };
    // The cases run in order on top of A over B over C. A over C is only a shortcut, not a loop. C
    // over X is refused because X over A, accepted just before, already gives X over A over B over
    // C.
    const Case cases[] = {{"C", "A", false}, {"B", "A", false}, {"X", "X", false}, {"A", "C", true}, {"X", "A", true},
                          {"C", "X", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(over(c.higher, c.lower), c.accepted) << c.higher << " over " << c.lower;
    }
    // Two from the start plus the two accepted cases; refused ones leave nothing behind.
    EXPECT_EQ(set_.getRulesPrioritysCount(), 4);
}

TEST_F(RuleSetTest, AdjustPriorities_GivesEachRuleItsHeight) {
    addRules("ABCD");
    ASSERT_TRUE(over("A", "B"));
    ASSERT_TRUE(over("B", "C"));
    // A level is the longest chain below a rule: C has none and gets 0, B gets 1, A gets 2. D is
    // in no priority and still gets a level, 0.
    set_.AdjustPriorities();
    EXPECT_EQ(level("C"), 0);
    EXPECT_EQ(level("B"), 1);
    EXPECT_EQ(level("A"), 2);
    EXPECT_EQ(level("D"), 0);
    ASSERT_TRUE(over("D", "C"));
    ASSERT_TRUE(over("D", "B"));
    // D stands one above the highest rule below it: C at 0 would give 1, but B at 1 gives 2.
    set_.AdjustPriorities();
    EXPECT_EQ(level("D"), 2) << "over B and C";
}

TEST_F(RuleSetTest, RemoveRule_DropsThePrioritiesThatNameIt) {
    addRules("ABC");
    ASSERT_TRUE(over("A", "B"));
    ASSERT_TRUE(over("A", "C"));
    ASSERT_TRUE(over("B", "C"));
    EXPECT_TRUE(set_.removeRule(NamedRule("B").get()));
    ASSERT_EQ(set_.getRulesCount(), 2);
    // A over B and B over C go with B. The remaining A over C was added on its own, not derived
    // from the other two.
    ASSERT_EQ(set_.getRulesPrioritysCount(), 1);
    EXPECT_EQ(set_.getRulesPriority(0)->getHigherRule(), rule("A"));
    EXPECT_EQ(set_.getRulesPriority(0)->getLowerRule(), rule("C"));
    EXPECT_FALSE(set_.removeRule(nullptr));
}

TEST_F(RuleSetTest, LongChains_AndManyChecks_AreAllAccepted) {
    std::string labels;
    for (int i = 0; i < 20; ++i) labels += static_cast<char>('a' + i);
    addRules(labels.c_str());
    // Nineteen links join "a" to "t", one for each neighbouring pair, which puts "a" at level 19.
    for (int i = 0; i + 1 < 20; ++i) {
        EXPECT_TRUE(over(std::string(1, labels[i]).c_str(), std::string(1, labels[i + 1]).c_str())) << i;
    }
    EXPECT_FALSE(over("t", "a")) << "closing the chain is a loop";
    set_.AdjustPriorities();
    EXPECT_EQ(level("a"), 19);

    // Two hundred checks in a row, in one set after another: none is refused for what came before.
    CRuleSet wide;
    std::vector<std::unique_ptr<CRule>> rules;
    for (int i = 0; i < 201; ++i) {
        rules.push_back(NamedRule(("r" + std::to_string(i)).c_str()));
        ASSERT_TRUE(wide.addRule(rules.back().get()));
    }
    int accepted = 0;
    // Each accepted priority adds 1 to the sum and each refused one adds 0.
    for (int i = 0; i < 200; ++i) accepted += wide.addRulesPriority(Over(rules[i].get(), rules[i + 1].get()).get());
    EXPECT_EQ(accepted, 200);
    EXPECT_TRUE(over("a", "t")) << "the first set still takes a loop-free priority";
    wide.AdjustPriorities();
    // With 200 links below it, the first rule reaches level 200.
    EXPECT_EQ(wide.getRule(0)->getPriority()->getLevel(), 200);
}

TEST_F(RuleSetTest, Copy_BindsThePrioritiesToItsOwnRules) {
    addRules("AB");
    ASSERT_TRUE(over("A", "B"));
    auto mutex = std::make_unique<CMutex>();
    mutex->setOpposer1(Action(Function("x").get()).get());
    ASSERT_TRUE(set_.addMutex(mutex.get()));
    EXPECT_FALSE(set_.addMutex(mutex.get()));

    auto copy = std::make_unique<CRuleSet>(set_);
    EXPECT_TRUE(copy->Equals(&set_));
    ASSERT_EQ(copy->getRulesPrioritysCount(), 1);
    // Priorities hold pointers to rules, so the copy must point them at its own clones; otherwise
    // they would still lead into the source set.
    EXPECT_EQ(copy->getRulesPriority(0)->getHigherRule(), copy->getRule(0));
    EXPECT_EQ(copy->getRulesPriority(0)->getLowerRule(), copy->getRule(1));
    EXPECT_EQ(set_.getRulesPriority(0)->getHigherRule(), set_.getRule(0));
    // Destroying the copy must leave the source's rules alive, which the next check confirms by
    // reading a label through the source's priority.
    copy.reset();
    EXPECT_EQ(set_.getRulesPriority(0)->getLowerRule()->getRuleLabel()->getName().str(), "B");

    CRuleSet other;
    other.setDirection(1);
    EXPECT_FALSE(other.Equals(&set_));
}

}  // namespace
