# driver: --metamodel MetaModels/Counter $ --event metamodel_program.event.zev
# Runs in the meta-model's own program: what OnInit declared is there, and TDL builtins are
# refused in TML mode.
VAR INTEGER ok;
BEGIN
  Loaded();
  ok := create_type("Late", "OBJECT");
END;
