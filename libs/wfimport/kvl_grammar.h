// The grammar of the KVL parser: one member per production group, shared by the sources that hold
// the productions of the organisation's sections and of the processes.
#pragma once

#include "libs/wfimport/kvl_lexer.h"
#include "libs/wfimport/kvl_parser.h"

#include <initializer_list>
#include <vector>

struct KvlParseStop {};

class KvlGrammar {
public:
    KvlGrammar(std::string_view text, KvlParseTree& tree, KvlParseResult& result);
    int32_t Goal();

private:
    void Shift();
    bool At(const char* keyword) const;
    bool AtKind(KvlTokenKind kind) const { return current_.kind == kind; }
    bool AtPunctuation(char c) const;
    void Expect(const char* keyword);
    void ExpectPunctuation(char c);
    [[noreturn]] void SyntaxError();
    int32_t Reduce(int32_t production, const std::vector<int32_t>& children);
    int32_t Token(int32_t production);
    int32_t FoldList(int32_t production, const std::vector<int32_t>& items);

    int32_t Definitions();
    int32_t SectionItem();
    int32_t Name();
    int32_t StringText();
    int32_t Number();
    int32_t NodeDefinition();
    int32_t NodeClause();

    // Structures and their members (kvl_structure_grammar.cpp).
    int32_t StructureDefinition();
    int32_t MemberDeclaration();

    // Staff and queue managers (kvl_staff_grammar.cpp).
    static bool AtStaffDefinition(const KvlToken& token);
    int32_t StaffDefinition();
    int32_t Person();
    int32_t StaffObject(const char* keyword, int32_t production, int32_t nameProduction, int32_t listProduction);
    std::vector<int32_t> NameList(std::initializer_list<const char*> stopWords);
    int32_t QueueManager();

    // Domains, groups, systems and servers with their settings (kvl_topology_grammar.cpp).
    static bool AtTopologyDefinition(const KvlToken& token);
    int32_t TopologyDefinition();
    int32_t ServerDefinition();
    int32_t SettingsBlockItem();
    int32_t TableClause(const void* tableBegin, const void* tableEnd);
    int32_t TimeEvent();

    // Programs and their platforms (kvl_program_grammar.cpp).
    int32_t ProgramDefinition();
    int32_t ProgramClause();
    int32_t PlatformBlock();
    int32_t PlatformClauseOf(int32_t family);

    // Processes, activities, connectors, time clauses and settings (kvl_process_grammar.cpp).
    int32_t ProcessDefinition();
    int32_t ProcessHeader(const char* keyword, int32_t header);
    int32_t Signature();
    bool ProcessClause(std::vector<int32_t>& clauses);
    bool SettingsClause(std::vector<int32_t>& settings, std::vector<int32_t>& onOff);
    bool BodyItem(std::vector<int32_t>& items);
    bool SkippedLine();
    void SkipLine();
    KvlToken Peek(int32_t ahead) const;
    int32_t Activity();
    int32_t Block();
    bool ActivityClause(std::vector<int32_t>& clauses);
    int32_t StaffAssignment();
    int32_t Notification();
    int32_t ControlConnector();
    int32_t DataConnector();
    int32_t TimeClause(int32_t production);
    int32_t MemberPath();
    int32_t InitialValues(int32_t production);
    int32_t ExternalImplementation();
    void ExpectEnd();

    KvlLexer lexer_;
    KvlParseTree& tree_;
    KvlParseResult& result_;
    KvlToken current_;
    int32_t blockDepth_ = 0;
};
