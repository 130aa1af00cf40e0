# Lays one artifact out in a Maven repository in Maven's remote layout:
#   <group as folders>/<artifact>/<version>/<artifact>-<version>.pom, .jar,
#   -sources.jar and -javadoc.jar, and <group as folders>/<artifact>/maven-metadata.xml,
# each file with its .sha1 and .md5, as a remote repository serves them.
# Whatever the artifact's folder held before (an older version) goes first.
#   cmake -DREPOSITORY=<folder> -DGROUP=<group id> -DARTIFACT=<artifact id> -DVERSION=<version>
#         -DPOM=<pom> -DJAR=<jar> -DSOURCES_JAR=<jar> -DJAVADOC_JAR=<jar> -P lay_out_maven_artifact.cmake

string(REPLACE "." "/" group_path "${GROUP}")
set(artifact_dir "${REPOSITORY}/${group_path}/${ARTIFACT}")
set(version_dir "${artifact_dir}/${VERSION}")
set(stem "${version_dir}/${ARTIFACT}-${VERSION}")
file(REMOVE_RECURSE "${artifact_dir}")

function(place source destination)
    configure_file("${source}" "${destination}" COPYONLY)
    foreach(algorithm IN ITEMS SHA1 MD5)
        file(${algorithm} "${destination}" digest)
        string(TOLOWER ${algorithm} extension)
        file(WRITE "${destination}.${extension}" "${digest}")
    endforeach()
endfunction()

place("${POM}" "${stem}.pom")
place("${JAR}" "${stem}.jar")
place("${SOURCES_JAR}" "${stem}-sources.jar")
place("${JAVADOC_JAR}" "${stem}-javadoc.jar")

# Honours SOURCE_DATE_EPOCH, for a reproducible kit.
string(TIMESTAMP updated "%Y%m%d%H%M%S" UTC)
file(WRITE "${artifact_dir}/metadata.xml.new" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<metadata>
  <groupId>${GROUP}</groupId>
  <artifactId>${ARTIFACT}</artifactId>
  <versioning>
    <latest>${VERSION}</latest>
    <release>${VERSION}</release>
    <versions>
      <version>${VERSION}</version>
    </versions>
    <lastUpdated>${updated}</lastUpdated>
  </versioning>
</metadata>
")
place("${artifact_dir}/metadata.xml.new" "${artifact_dir}/maven-metadata.xml")
file(REMOVE "${artifact_dir}/metadata.xml.new")
