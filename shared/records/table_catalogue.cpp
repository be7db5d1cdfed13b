// The list of all tables in number order; the layouts themselves live in the family headers.
#include "shared/records/table_catalogue.h"

#include "shared/records/measure_records.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/other_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"
#include "shared/records/system_records.h"
#include "shared/records/view_records.h"

#include <cstdio>

namespace records {
namespace {

constexpr TableDef catalogue[] = {
    table_0::table,                       // 0
    org_settings_record::table,           // 1
    org_unit_table::table,                // 2
    resource_table::table,                // 3
    resource_allocation_table::table,     // 4
    currency_record::table,               // 5
    classification_record::table,         // 6
    chart_of_accounts_table::table,       // 7
    calendar_table::table,                // 8
    calendar_day_table::table,            // 9
    task_table::table,                    // 10
    phi_type_table::table,                // 11
    phi_table::table,                     // 12
    process_header::table,                // 13
    diagram_element_array::table,         // 14
    element_record::table,                // 15
    phi_use_record::table,                // 16
    connector_link_table::table,          // 17
    element_task_values_record::table,    // 18
    table_19::table,                      // 19
    table_20::table,                      // 20
    role_assignment_table::table,         // 21
    table_22::table,                      // 22
    financial_transaction_table::table,   // 23
    accounting_entry_table::table,        // 24
    table_25::table,                      // 25
    employee_table::table,                // 26
    employee_role_table::table,           // 27
    authorization_table::table,           // 28
    time_zone_table::table,               // 29
    location_table::table,                // 30
    field_catalogue_table::table,         // 31
    join_definition_table::table,         // 32
    view_definition::table,               // 33
    view_field_table::table,              // 34
    layout_record::table,                 // 35
    layout_column_record::table,          // 36
    code_list_table::table,               // 37
    criteria_set_record::table,           // 38
    decision_table::table,                // 39
    table_40::table,                      // 40
    decision_link_record::table,          // 41
    formula_step_record::table,           // 42
    font_table::table,                    // 43
    attachment_table::table,              // 44
    process_record::table,                // 45
    table_46::table,                      // 46
    choice_table::table,                  // 47
    table_48::table,                      // 48
    table_49::table,                      // 49
    decision_choice_record::table,        // 50
    bitmap_table::table,                  // 51
    message_table::table,                 // 52
    option_chunk::table,                  // 53
    table_54::table,                      // 54
    table_55::table,                      // 55
    table_56::table,                      // 56
    org_text_table::table,                // 57
    data_field_record::table,             // 58
    data_structure_table::table,          // 59
    resource_data_field_table::table,     // 60
    table_61::table,                      // 61
    phi_field_table::table,               // 62
    field_mapping_table::table,           // 63
    variable_table::table,                // 64
    phi_data_field_table::table,          // 65
    staff_assignment_table::table,        // 66
    employee_authorization_table::table,  // 67
    server_table::table,                  // 68
    table_69::table,                      // 69
    data_mapping_table::table,            // 70
    data_mapping_row_table::table,        // 71
    skill_assignment_table::table,        // 72
    application_link_table::table,        // 73
    table_74::table,                      // 74
    measure_table::table,                 // 75
    table_76::table,                      // 76
    process_text_table::table,            // 77
    procedure_table::table,               // 78
    goal_rule_link_table::table,          // 79
    procedure_detail_table::table,        // 80
    procedure_link_table::table,          // 81
    application_rule_link_table::table,   // 82
    table_83::table,                      // 83
    goal_link_table::table,               // 84
    table_85::table,                      // 85
    cost_table::table,                    // 86
    partner_role_table::table,            // 87
    work_performer_class_table::table,    // 88
    work_performer_parameter_table::table,  // 89
    workflow_level_record::table,         // 90
    domain_server_table::table,           // 91
    queue_node_record::table,             // 92
    mainvault_program_table::table,       // 93
    workflow_settings_record::table,      // 94
    model_link_table::table,              // 95
    table_96::table,                      // 96
    table_97::table,                      // 97
    table_98::table,                      // 98
    table_99::table,                      // 99
    metric_record::table,                 // 100
    metric_field_link::table,             // 101
    equation_record::table,               // 102
    equation_node::table,                 // 103
    measure_record::table,                // 104
    location_record::table,               // 105
    measure_command_record::table,        // 106
    table_107::table,                     // 107
    text_record::table,                   // 108
    table_109::table,                     // 109
    table_110::table,                     // 110
    table_111::table,                     // 111
    table_112::table,                     // 112
    table_113::table,                     // 113
    table_114::table,                     // 114
    table_115::table,                     // 115
    table_116::table,                     // 116
    data_field_verb_table::table,         // 117
};

constexpr bool numbered_in_order() {
    for (size_t i = 0; i < std::size(catalogue); ++i) {
        if (catalogue[i].number != static_cast<int32_t>(i)) return false;
        if (catalogue[i].fields.size() > static_cast<size_t>(max_field_lines)) return false;
    }
    return true;
}
static_assert(numbered_in_order(), "the catalogue must list tables 0, 1, 2, ... in order");

}  // namespace

std::span<const TableDef> all_tables() { return catalogue; }

const TableDef* find_table(int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= std::size(catalogue)) return nullptr;
    return &catalogue[number];
}

std::string field_line_name(int index) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", index);
    return name;
}

}  // namespace records
