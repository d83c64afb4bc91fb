# driver: --metamodel MetaModels/Shop --root=Shop --name=Corner $
# Collections and iterators as scripts use them: duplicates refused or kept, the order of
# elements added at the front, the tail taken back, the array of an empty collection, the
# comparison of collections, an instance refused by a collection of collections, an iterator
# read past its end and a handle used after its deletion.
VAR
  OID a, b, c, d, plain, dups, other, of, x;
  OID items[];
  POS p;
  INTEGER n, e, ok;
BEGIN
  a := create(root, "Item");
  a.Price := 1;
  b := create(root, "Item");
  b.Price := 2;
  c := create(root, "Item");
  c.Price := 3;
  d := create(root, "Item");
  d.Price := 4;

  plain := create_collection();
  n := add_element(plain, a);
  print(n, add_element(plain, a));
  dups := create_collection(TRUE);
  n := add_element(dups, a);
  print(n, add_element(dups, a), remove_element(dups, a));
  print(remove_element(dups, a), remove_element(dups, a));

  n := add_element(plain, b);
  n := add_element(plain, c);
  x := remove_tail(plain);
  print(x.Price);
  n := add_element(plain, c);
  n := add_element(plain, d, TRUE);
  items := all_elements(plain);
  FOR n := 0 TO 3 DO BEGIN
    x := items[n];
    print(x.Price);
  END;
  x := remove_tail(plain);
  print(x.Price, contains_element(plain, c), contains_element(plain, a));

  other := create_collection();
  items := all_elements(other);
  print(sizeof(items), is_null(items[0]));
  n := add_all_elements(other, plain);
  print(n, compare_collections(other, plain));
  n := add_element(other, c);
  print(compare_collections(plain, other), compare_collections(other, plain));
  n := add_all_elements(plain, plain);
  print(n, count_instances(create_iterator(plain)));

  of := create_collection_collection();
  print(add_element(of, a), error_code, add_element(of, plain), add_element(of, plain));
  print(compare_collections(of, plain), error_code);

  p := create_iterator(root, "child", "Item", "Price", 0);
  print(count_instances(p));
  x := get_next_instance(p);
  x := get_next_instance(p);
  print(x.Price, count_instances(p));
  x := get_next_instance(p);
  x := get_next_instance(p);
  x := get_next_instance(p);
  e := error_code;
  print(is_null(x), e, pos_valid(p));
  n := delete_iterator(p);
  x := get_next_instance(p);
  e := error_code;
  print(n, is_null(x), e, delete_iterator(p));

  p := create_iterator(plain, "parent", "Item");
  print(error_code);
  p := create_iterator(plain, "no such step");
  print(error_code, count_instances(p));
  p := create_iterator(a, "no such step");
  print(error_code);

  dups := create_collection(TRUE);
  FOR n := 0 TO 65536 DO ok := add_element(dups, a);
  items := all_elements(dups);
  e := error_code;
  print(count_instances(create_iterator(dups)), sizeof(items), is_null(items[0]), e);

  print(delete_collection(of, TRUE), delete_collection(plain), error_code);
  x := remove_tail(of);
  e := error_code;
  print(is_null(x), e);
END;
