/* Red-black tree over a shared black leaf sentinel and a sentinel root. */
#include "data_tree/red_black_tree.h"

#include "data_tree/misc.h"

#include <stdio.h>
#include <stdlib.h>

/* Both sentinels are allocated here and freed by RBTreeDestroy. The callbacks are stored
   unchecked: insertions and queries call compare, deletion and destruction call the release
   functions, and RBTreePrint calls the print functions. */
rb_red_blk_tree* RBTreeCreate(rb_compare_fn compare, rb_release_fn destroy_key, rb_release_fn destroy_info,
                              rb_print_fn print_key, rb_print_fn print_info)
{
    rb_red_blk_tree* t = (rb_red_blk_tree*)SafeMalloc(sizeof *t);
    t->Compare = compare;
    t->DestroyKey = destroy_key;
    t->DestroyInfo = destroy_info;
    t->PrintKey = print_key;
    t->PrintInfo = print_info;

    rb_red_blk_node* nil = t->nil = (rb_red_blk_node*)SafeMalloc(sizeof *nil);
    /* nil points at itself and is black, so the colour tests can look at a missing child without a
       null check. */
    nil->parent = nil->left = nil->right = nil;
    nil->red = 0;
    nil->key = nil->info = NULL;

    rb_red_blk_node* root = t->root = (rb_red_blk_node*)SafeMalloc(sizeof *root);
    root->parent = root->left = root->right = nil;
    root->red = 0;
    root->key = root->info = NULL;
    return t;
}

/* Lifts x's right child y into x's place and makes x its left child. y's old left subtree holds
   the keys between the two, so it moves to x's right and key order is kept. x->right must not be
   nil. */
static void LeftRotate(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* y = x->right;
    x->right = y->left;
    /* nil's parent is left alone, because RBDeleteFixUp may be climbing from nil through that very
       field. */
    if (y->left != nil)
        y->left->parent = x;
    y->parent = x->parent;
    /* The topmost node needs no case of its own: its parent is the root sentinel, whose left
       pointer is updated here like any other. */
    if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
    Assert(!nil->red, "nil not red in LeftRotate");
}

static void RightRotate(rb_red_blk_tree* tree, rb_red_blk_node* y)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* x = y->left;
    y->left = x->right;
    if (x->right != nil)
        x->right->parent = y;
    x->parent = y->parent;
    if (y == y->parent->left)
        y->parent->left = x;
    else
        y->parent->right = x;
    x->right = y;
    y->parent = x;
    Assert(!nil->red, "nil not red in RightRotate");
}

/* Plain search-tree insertion: an equal key goes to the right. */
static void TreeInsertHelp(rb_red_blk_tree* tree, rb_red_blk_node* z)
{
    rb_red_blk_node* nil = tree->nil;
    z->left = z->right = nil;
    rb_red_blk_node* y = tree->root;
    rb_red_blk_node* x = tree->root->left;
    while (x != nil) {
        y = x;
        /* Only a result of exactly 1 goes left; a comparison that returned 2 for "greater" would
           misplace the key. */
        x = tree->Compare(x->key, z->key) == 1 ? x->left : x->right;
    }
    z->parent = y;
    if (y == tree->root || tree->Compare(y->key, z->key) == 1)
        y->left = z;
    else
        y->right = z;
    Assert(!nil->red, "nil not red in TreeInsertHelp");
}

/* The new node goes in as a red leaf, which leaves the number of black nodes on each path
   unchanged. What it can break is the rule that a red node has no red parent; the loop repairs
   that or moves the conflict two levels up. The tree keeps the key and info pointers and hands
   them to the release functions later. */
rb_red_blk_node* RBTreeInsert(rb_red_blk_tree* tree, void* key, void* info)
{
    rb_red_blk_node* x = (rb_red_blk_node*)SafeMalloc(sizeof *x);
    x->key = key;
    x->info = info;
    TreeInsertHelp(tree, x);
    rb_red_blk_node* new_node = x;
    x->red = 1;
    /* A red parent is not the topmost node, which is black between calls, so the grandparent read
       below is a real node. */
    while (x->parent->red) {
        if (x->parent == x->parent->parent->left) {
            rb_red_blk_node* y = x->parent->parent->right;
            if (y->red) {
                x->parent->red = 0;
                y->red = 0;
                x->parent->parent->red = 1;
                x = x->parent->parent;
            } else {
                /* An inner child is first turned into an outer one, so that one rotation about the
                   grandparent is enough. With 10 black, 5 red on its left and 7 added, rotating
                   about 5 puts 7 above 5; rotating about 10 then leaves a black 7 over red 5 and
                   red 10. */
                if (x == x->parent->right) {
                    x = x->parent;
                    LeftRotate(tree, x);
                }
                x->parent->red = 0;
                x->parent->parent->red = 1;
                RightRotate(tree, x->parent->parent);
            }
        } else {
            rb_red_blk_node* y = x->parent->parent->left;
            if (y->red) {
                x->parent->red = 0;
                y->red = 0;
                x->parent->parent->red = 1;
                x = x->parent->parent;
            } else {
                if (x == x->parent->left) {
                    x = x->parent;
                    RightRotate(tree, x);
                }
                x->parent->red = 0;
                x->parent->parent->red = 1;
                LeftRotate(tree, x->parent->parent);
            }
        }
    }
    /* Recolouring may have turned the topmost node red. Blackening it adds one black node to every
       path alike, so the balance holds. */
    tree->root->left->red = 0;
    return new_node;
}

rb_red_blk_node* TreeSuccessor(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* root = tree->root;
    rb_red_blk_node* y = x->right;
    if (y != nil) {
        while (y->left != nil)
            y = y->left;
        return y;
    }
    y = x->parent;
    /* The climb ends at the first ancestor reached from its left side. It cannot pass the root
       sentinel, because the topmost node is that sentinel's left child. */
    while (x == y->right) {
        x = y;
        y = y->parent;
    }
    return y == root ? nil : y;
}

rb_red_blk_node* TreePredecessor(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* root = tree->root;
    rb_red_blk_node* y = x->left;
    if (y != nil) {
        while (y->right != nil)
            y = y->right;
        return y;
    }
    y = x->parent;
    while (x == y->left) {
        /* From the smallest node the climb reaches the root sentinel from its left side, so it
           needs this explicit stop. */
        if (y == root)
            return nil;
        x = y;
        y = y->parent;
    }
    return y;
}

static void InorderTreePrint(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* root = tree->root;
    if (x == nil)
        return;
    InorderTreePrint(tree, x->left);
    printf("info=");
    tree->PrintInfo(x->info);
    printf("  key=");
    tree->PrintKey(x->key);
    printf("  l->key=");
    if (x->left == nil)
        printf("NULL");
    else
        tree->PrintKey(x->left->key);
    printf("  r->key=");
    if (x->right == nil)
        printf("NULL");
    else
        tree->PrintKey(x->right->key);
    printf("  p->key=");
    if (x->parent == root)
        printf("NULL");
    else
        tree->PrintKey(x->parent->key);
    printf("  red=%i\n", x->red);
    InorderTreePrint(tree, x->right);
}

void RBTreePrint(rb_red_blk_tree* tree)
{
    InorderTreePrint(tree, tree->root->left);
}

static void TreeDestHelper(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    if (x == tree->nil)
        return;
    TreeDestHelper(tree, x->left);
    TreeDestHelper(tree, x->right);
    tree->DestroyKey(x->key);
    tree->DestroyInfo(x->info);
    free(x);
}

void RBTreeDestroy(rb_red_blk_tree* tree)
{
    TreeDestHelper(tree, tree->root->left);
    free(tree->root);
    free(tree->nil);
    free(tree);
}

/* Among equal keys this returns the one met first on the way down, which need not be the earliest
   inserted. A miss gives NULL, while TreeSuccessor and TreePredecessor answer tree->nil. */
rb_red_blk_node* RBExactQuery(rb_red_blk_tree* tree, const void* key)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* x = tree->root->left;
    while (x != nil) {
        int c = tree->Compare(x->key, key);
        if (c == 0)
            return x;
        x = c == 1 ? x->left : x->right;
    }
    return NULL;
}

/* Called after a black node was taken out above x, so paths through x are one black node short.
   Each pass either moves the shortage up to the parent or ends it with rotations around the
   sibling w. */
static void RBDeleteFixUp(rb_red_blk_tree* tree, rb_red_blk_node* x)
{
    /* Reading the top once is enough: a rotation that puts another node there is followed, in the
       same pass, by x becoming a red parent or this saved node, and both end the loop. */
    rb_red_blk_node* root = tree->root->left;
    while (!x->red && root != x) {
        if (x == x->parent->left) {
            rb_red_blk_node* w = x->parent->right;
            if (w->red) {
                w->red = 0;
                x->parent->red = 1;
                LeftRotate(tree, x->parent);
                w = x->parent->right;
            }
            /* With two black children, w can turn red. Both sides are then equally short, and the
               shortage passes to the parent. */
            if (!w->right->red && !w->left->red) {
                w->red = 1;
                x = x->parent;
            } else {
                /* The rotation about the parent needs a red child on w's far side; if only the
                   near child is red, rotating about w moves the red there. */
                if (!w->right->red) {
                    w->left->red = 0;
                    w->red = 1;
                    RightRotate(tree, w);
                    w = x->parent->right;
                }
                w->red = x->parent->red;
                x->parent->red = 0;
                w->right->red = 0;
                LeftRotate(tree, x->parent);
                x = root;
            }
        } else {
            rb_red_blk_node* w = x->parent->left;
            if (w->red) {
                w->red = 0;
                x->parent->red = 1;
                RightRotate(tree, x->parent);
                w = x->parent->left;
            }
            if (!w->right->red && !w->left->red) {
                w->red = 1;
                x = x->parent;
            } else {
                if (!w->left->red) {
                    w->right->red = 0;
                    w->red = 1;
                    LeftRotate(tree, w);
                    w = x->parent->left;
                }
                w->red = x->parent->red;
                x->parent->red = 0;
                w->left->red = 0;
                RightRotate(tree, x->parent);
                x = root;
            }
        }
    }
    x->red = 0;
    Assert(!tree->nil->red, "nil not black in RBDeleteFixUp");
}

/* A node with two children is replaced by its successor y, which has no left child and can be
   unlinked easily. The node y itself moves into z's place instead of having its contents copied,
   so pointers to y stay valid while z is freed. */
void RBDelete(rb_red_blk_tree* tree, rb_red_blk_node* z)
{
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* root = tree->root;
    rb_red_blk_node* y = (z->left == nil || z->right == nil) ? z : TreeSuccessor(tree, z);
    rb_red_blk_node* x = (y->left == nil) ? y->right : y->left;
    /* Set even when x is nil: the fix-up walks up from it. */
    x->parent = y->parent;
    if (root == x->parent)
        root->left = x;
    else if (y == y->parent->left)
        y->parent->left = x;
    else
        y->parent->right = x;

    if (y != z) {
        /* The fix-up runs while z is still linked and may recolour or move it, so z's links and
           colour are copied to y only afterwards. */
        Assert(y != nil, "y is nil in RBDelete\n");
        if (!y->red)
            RBDeleteFixUp(tree, x);
        tree->DestroyKey(z->key);
        tree->DestroyInfo(z->info);
        y->left = z->left;
        y->right = z->right;
        y->parent = z->parent;
        y->red = z->red;
        z->left->parent = z->right->parent = y;
        if (z == z->parent->left)
            z->parent->left = y;
        else
            z->parent->right = y;
        free(z);
    } else {
        tree->DestroyKey(y->key);
        tree->DestroyInfo(y->info);
        if (!y->red)
            RBDeleteFixUp(tree, x);
        free(y);
    }
    Assert(!nil->red, "nil not black in RBDelete");
}

/* Finds the last node not above high, then walks backwards until a key falls below low. With keys
   1, 3, 5, 7 and the range 2 to 6 it pushes 5, then 3, so pops give 3, 5. The entries are the
   tree's own nodes: the caller destroys the stack but must not free them. */
stk_stack* RBEnumerate(rb_red_blk_tree* tree, const void* low, const void* high)
{
    stk_stack* result = StackCreate();
    rb_red_blk_node* nil = tree->nil;
    rb_red_blk_node* x = tree->root->left;
    rb_red_blk_node* last_best = nil;
    while (x != nil) {
        if (tree->Compare(x->key, high) == 1) {
            x = x->left;
        } else {
            last_best = x;
            x = x->right;
        }
    }
    while (last_best != nil && tree->Compare(low, last_best->key) != 1) {
        StackPush(result, last_best);
        last_best = TreePredecessor(tree, last_best);
    }
    return result;
}
