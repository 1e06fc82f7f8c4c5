/* Query language: command texts such as "from .lines select RAD = .radii"
 * compiled once and run against data-tree values. A run yields a reference
 * into its input (status 1) or a new value the caller owns (status 2). */
#ifndef DT_QUERY_H
#define DT_QUERY_H

#include "data_tree/dt_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum dt_query_status_t {
    DTQ_OK = 0,
    DTQ_REFERENCE = 1,
    DTQ_NEW_VALUE = 2,
    DTQ_NOTHING = 3,
    DTQ_RPAREN_EXPECTED = 4,
    DTQ_RANGLE_EXPECTED = 5,
    DTQ_EQUAL_EXPECTED = 6,
    DTQ_ARRAY_EXPECTED = 7,
    DTQ_CONTAINER_EXPECTED = 8,
    DTQ_PATH_EXPECTED = 9,
    DTQ_CTOR_EXPECTED = 10,
    DTQ_EXPR_EXPECTED = 11,
    DTQ_STATUS_COUNT = 12
} dt_query_status_t;

extern const char* const _DTQ_STATUS_MSG[DTQ_STATUS_COUNT];

typedef struct _dt_command_t dt_command_d;

int dt_create_command(dt_command_d** command);
/* Formats the text (at most 1023 characters) and compiles it, appending
 * statements; returns the number of characters compiled. */
int dt_parse_command(dt_command_d* command, dt_parse_error_fn on_error, const char* format, ...);
/* Runs the command on the value; the last result goes to *result when given. */
dt_query_status_t dt_query(dt_value_d* value, dt_command_d* command, dt_value_d** result);
dt_value_d* dt_last_queried(dt_command_d* command);
/* Frees the command; its last result is the caller's and is not touched. */
void dt_destroy_command(dt_command_d* command);
const char* dt_query_status_message(dt_query_status_t status);
unsigned int dt_qver(void);

#ifdef __cplusplus
}
#endif

#endif
