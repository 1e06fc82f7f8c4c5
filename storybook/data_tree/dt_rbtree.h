/* The data tree's flat layer over the key index. */
#ifndef DT_RBTREE_H
#define DT_RBTREE_H

#include "data_tree/red_black_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares a C-linkage interface to the red-black tree. Both types are plain aliases, so pointers
   pass between this layer and the underlying functions without a cast. A tree is created first
   with its callbacks, then handed to the other tree calls. */
typedef rb_red_blk_tree dt_rbtree_t;
typedef rb_red_blk_node dt_rbtree_node_t;

dt_rbtree_t* dt_rbtree_create(rb_compare_fn compare, rb_release_fn destroy_key, rb_release_fn destroy_info,
                              rb_print_fn print_key, rb_print_fn print_info);
dt_rbtree_node_t* dt_rbtree_insert(dt_rbtree_t* tree, void* key, void* info);
void dt_rbtree_delete(dt_rbtree_t* tree, dt_rbtree_node_t* node);
void dt_rbtree_destroy(dt_rbtree_t* tree);
dt_rbtree_node_t* dt_rbtree_exact_query(dt_rbtree_t* tree, const void* key);
stk_stack* dt_rbtree_enumerate(dt_rbtree_t* tree, const void* low, const void* high);
void dt_rbtree_print(dt_rbtree_t* tree);
dt_rbtree_node_t* dt_tree_successor(dt_rbtree_t* tree, dt_rbtree_node_t* node);
dt_rbtree_node_t* dt_tree_predecessor(dt_rbtree_t* tree, dt_rbtree_node_t* node);
/* The const covers only the node's own fields; the key comes back as a writable pointer. */
void* dt_rbtree_node_key(const dt_rbtree_node_t* node);
void* dt_rbtree_node_info(const dt_rbtree_node_t* node);
void* dt_null_function(void* arg);

#ifdef __cplusplus
}
#endif

#endif
