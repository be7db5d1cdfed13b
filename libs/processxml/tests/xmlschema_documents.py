# Validates process XML documents against the schema with python3-xmlschema, a validator of its own
# beside libxml2's. Arguments: the schema, then documents or folders (every *.xml in a folder's
# subfolders, one per test entry: files left at the top by older runs are not read).
# Exit 0 when every document validates, 1 when one does not (each named with the reason), 2 when no
# document was found.
import pathlib
import sys

import xmlschema

schema = xmlschema.XMLSchema(sys.argv[1])
documents = []
for name in sys.argv[2:]:
    path = pathlib.Path(name)
    documents += sorted(path.glob("*/*.xml")) if path.is_dir() else [path]
if not documents:
    print("No documents were found in " + " ".join(sys.argv[2:]) + ".")
    sys.exit(2)
invalid = 0
for document in documents:
    try:
        schema.validate(str(document))
    except (xmlschema.XMLSchemaException, SyntaxError) as error:
        invalid += 1
        print(f"{document} does not validate:\n{error}\n")
if invalid:
    sys.exit(1)
print(f"{len(documents)} documents validate against {sys.argv[1]}.")
