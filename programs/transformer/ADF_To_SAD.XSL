<?xml version="1.0" encoding="UTF-8"?>
<!--
  Process XML to the modeller's model XML.

  TransformationType "1": each process becomes a package of its own with a state model and one
  activity diagram: its tasks become activities, its decisions decisions, its stops start states
  (a stop that begins a connector) or end states, its connectors transitions (a connector leaving a
  decision through a choice carries the choice's name and, as the guard, its percentage), the
  lanes swimlanes, and its annotations the state model's documentation.
  TransformationType "2": each process becomes a package with a use-case diagram: its tasks become
  use cases, its lanes actors, each actor associated with the use cases of its lane.
  Any other TransformationType gives the empty model.

  SwimLaneType names what a lane is: "1" a task's role, "2" its organisation unit, "3" its
  application.

  Every element of the model takes as its identity the position of the element of the process XML
  it comes from (so identities are unique in the document); model-level elements take small fixed
  ones below the first position.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="TransformationType" select="'1'"/>
  <xsl:param name="SwimLaneType" select="'1'"/>

  <xsl:variable name="rootPackage" select="1"/>
  <xsl:variable name="offset" select="10"/>

  <!-- A shape of a process by process and the element id that the UML export gives it ("#" and the id);
       without one, by name and record number ("00" and none are the same), which two unnamed
       shapes share. -->
  <xsl:key name="task" match="TaskObject"
           use="concat(generate-id(ancestor::Process), '|', substring(concat('#', @ID), 1, 1000 * boolean(@ID)), substring(concat(TaskName/@Name, '|', substring(TaskRN/@RN, 1, 99 * (TaskRN/@RN != '00'))), 1, 1000 * not(@ID)))"/>
  <xsl:key name="decision" match="DecisionObject"
           use="concat(generate-id(ancestor::Process), '|', substring(concat('#', @ID), 1, 1000 * boolean(@ID)), substring(concat(DecisionName/@Name, '|', substring(DecisionRN/@RN, 1, 99 * (DecisionRN/@RN != '00'))), 1, 1000 * not(@ID)))"/>
  <!-- The ends of connectors that are stops, by process and id, or name and record number. -->
  <xsl:key name="stop" match="Connector/Source[SourceType/@Type = 'Stop'] | Connector/Target[TargetType/@Type = 'Stop']"
           use="concat(generate-id(ancestor::Process), '|', substring(concat('#', @ID), 1, 1000 * boolean(@ID)), substring(concat(*[1]/@Name, '|', substring(*[2][@RN]/@RN, 1, 99 * (*[2][@RN]/@RN != '00'))), 1, 1000 * not(@ID)))"/>

  <!-- ===== Identities and lookups ===== -->

  <xsl:template name="oid">
    <xsl:param name="node" select="."/>
    <xsl:value-of select="count($node/preceding::*) + count($node/ancestor::*) + $offset"/>
  </xsl:template>

  <!-- The lane element of a task by SwimLaneType (none when the task has no such name). -->
  <xsl:template name="laneName">
    <xsl:param name="task" select="."/>
    <xsl:choose>
      <xsl:when test="$SwimLaneType = '2'"><xsl:value-of select="$task/OrganizationUnitName/@Name"/></xsl:when>
      <xsl:when test="$SwimLaneType = '3'"><xsl:value-of select="$task/ApplicationName/@Name"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$task/RoleName/@Name"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The lane of a task: the identity of the first task of its process in the same lane, moved past
       the task's own identity by its child count so that it never meets another element's. -->
  <xsl:template name="laneOid">
    <xsl:param name="task" select="."/>
    <xsl:variable name="name"><xsl:call-template name="laneName"><xsl:with-param name="task" select="$task"/></xsl:call-template></xsl:variable>
    <xsl:choose>
      <xsl:when test="$name = ''">0</xsl:when>
      <xsl:otherwise>
        <xsl:variable name="first" select="$task/../TaskObject[(($SwimLaneType = '2' and OrganizationUnitName/@Name = $name) or ($SwimLaneType = '3' and ApplicationName/@Name = $name) or ($SwimLaneType != '2' and $SwimLaneType != '3' and RoleName/@Name = $name))][1]"/>
        <xsl:call-template name="oid"><xsl:with-param name="node" select="$first/TaskName"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- True for the first task of its process in its lane (the one that makes the lane). -->
  <xsl:template name="opensLane">
    <xsl:variable name="name"><xsl:call-template name="laneName"/></xsl:variable>
    <xsl:variable name="own"><xsl:call-template name="laneOid"/></xsl:variable>
    <xsl:variable name="mine"><xsl:call-template name="oid"><xsl:with-param name="node" select="TaskName"/></xsl:call-template></xsl:variable>
    <xsl:if test="$name != '' and $own = $mine">1</xsl:if>
  </xsl:template>

  <!-- The model element a connector end stands for: its identity and class type, or nothing. -->
  <xsl:template name="endOid">
    <xsl:param name="end"/>
    <xsl:variable name="key" select="concat(generate-id($end/ancestor::Process), '|', substring(concat('#', $end/@ID), 1, 1000 * boolean($end/@ID)), substring(concat($end/*[1]/@Name, '|', substring($end/*[2][@RN]/@RN, 1, 99 * ($end/*[2][@RN]/@RN != '00'))), 1, 1000 * not($end/@ID)))"/>
    <xsl:variable name="type" select="$end/*[substring(local-name(), string-length(local-name()) - 3) = 'Type']/@Type"/>
    <xsl:choose>
      <xsl:when test="$type = 'TaskObject' and key('task', $key)">
        <xsl:call-template name="oid"><xsl:with-param name="node" select="key('task', $key)[1]"/></xsl:call-template>
      </xsl:when>
      <xsl:when test="$type = 'DecisionObject' and key('decision', $key)">
        <xsl:call-template name="oid"><xsl:with-param name="node" select="key('decision', $key)[1]"/></xsl:call-template>
      </xsl:when>
      <xsl:when test="$type = 'Stop'">
        <xsl:call-template name="oid"><xsl:with-param name="node" select="key('stop', $key)[1]"/></xsl:call-template>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="endClassType">
    <xsl:param name="end"/>
    <xsl:variable name="type" select="$end/*[substring(local-name(), string-length(local-name()) - 3) = 'Type']/@Type"/>
    <xsl:choose>
      <xsl:when test="$type = 'TaskObject'">Activity</xsl:when>
      <xsl:when test="$type = 'DecisionObject'">Decision</xsl:when>
      <xsl:when test="$type = 'Stop'">State</xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="common">
    <xsl:param name="classType"/>
    <xsl:param name="name" select="''"/>
    <xsl:param name="oid"/>
    <xsl:param name="documentation" select="''"/>
    <xsl:param name="stereotype" select="''"/>
    <xsl:attribute name="ClassType"><xsl:value-of select="$classType"/></xsl:attribute>
    <xsl:attribute name="Documentation"><xsl:value-of select="$documentation"/></xsl:attribute>
    <xsl:attribute name="Name"><xsl:value-of select="$name"/></xsl:attribute>
    <xsl:attribute name="OID"><xsl:value-of select="$oid"/></xsl:attribute>
    <xsl:attribute name="StereoType"><xsl:value-of select="$stereotype"/></xsl:attribute>
  </xsl:template>

  <!-- ===== The document ===== -->

  <xsl:template match="/">
    <Model FileName="" phase="0" Version_no="6">
      <xsl:attribute name="CodePage">
        <xsl:choose>
          <xsl:when test="number(/BRVL/RepositoryData/OrganizationData/OrganizationInfo/OrganizationCodePage/@CodePage) = number(/BRVL/RepositoryData/OrganizationData/OrganizationInfo/OrganizationCodePage/@CodePage)">
            <xsl:value-of select="number(/BRVL/RepositoryData/OrganizationData/OrganizationInfo/OrganizationCodePage/@CodePage)"/>
          </xsl:when>
          <xsl:otherwise>0</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:variable name="processes" select="/BRVL/Processes/Process[$TransformationType = '1' or $TransformationType = '2']"/>
      <Category model="" Parent="0" statemodel="0" statemodel_id="0">
        <xsl:call-template name="common">
          <xsl:with-param name="classType">Category</xsl:with-param>
          <xsl:with-param name="name">Logical View</xsl:with-param>
          <xsl:with-param name="oid" select="$rootPackage"/>
        </xsl:call-template>
        <Associations/>
        <Categories>
          <xsl:apply-templates select="$processes" mode="package"/>
        </Categories>
        <ClassDiagrams/>
        <Classes/>
        <Generalizations/>
        <ScenarioDiagrams/>
        <UseCaseDiagrams/>
        <UseCases/>
      </Category>
      <StateModels>
        <xsl:if test="$TransformationType = '1'">
          <xsl:apply-templates select="$processes" mode="stateModel"/>
        </xsl:if>
      </StateModels>
    </Model>
  </xsl:template>

  <!-- ===== A process's package ===== -->

  <xsl:template match="Process" mode="package">
    <xsl:variable name="package"><xsl:call-template name="oid"/></xsl:variable>
    <Category model="" Parent="{$rootPackage}" statemodel="0" statemodel_id="0">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">Category</xsl:with-param>
        <xsl:with-param name="name" select="ProcessName/@Name"/>
        <xsl:with-param name="oid" select="$package"/>
        <xsl:with-param name="documentation" select="ProcessNotes/Notes"/>
      </xsl:call-template>
      <Associations>
        <xsl:if test="$TransformationType = '2'">
          <xsl:apply-templates select="TaskObjects/TaskObject" mode="association">
            <xsl:with-param name="package" select="$package"/>
          </xsl:apply-templates>
        </xsl:if>
      </Associations>
      <Categories/>
      <ClassDiagrams/>
      <Classes>
        <xsl:if test="$TransformationType = '2'">
          <xsl:apply-templates select="TaskObjects/TaskObject" mode="actor">
            <xsl:with-param name="package" select="$package"/>
          </xsl:apply-templates>
        </xsl:if>
      </Classes>
      <Generalizations/>
      <ScenarioDiagrams/>
      <UseCaseDiagrams>
        <xsl:if test="$TransformationType = '2'">
          <xsl:apply-templates select="." mode="useCaseDiagram">
            <xsl:with-param name="package" select="$package"/>
          </xsl:apply-templates>
        </xsl:if>
      </UseCaseDiagrams>
      <UseCases>
        <xsl:if test="$TransformationType = '2'">
          <xsl:apply-templates select="TaskObjects/TaskObject" mode="useCase">
            <xsl:with-param name="package" select="$package"/>
          </xsl:apply-templates>
        </xsl:if>
      </UseCases>
    </Category>
  </xsl:template>

  <!-- ===== Task and use-case models ===== -->

  <xsl:template name="classLists">
    <Attributes/>
    <GeneralizationRefs/>
    <Operations/>
    <RoleRefs/>
    <SpecializationRefs/>
  </xsl:template>

  <xsl:template match="TaskObject" mode="actor">
    <xsl:param name="package"/>
    <xsl:variable name="opens"><xsl:call-template name="opensLane"/></xsl:variable>
    <xsl:if test="$opens = '1'">
      <Class Abstract="0" category="{$package}" Persistance="0" Statemodel="0" Singlton="0" statemodel_id="0" Type="1" Visibility="0">
        <xsl:call-template name="common">
          <xsl:with-param name="classType">Class</xsl:with-param>
          <xsl:with-param name="name"><xsl:call-template name="laneName"/></xsl:with-param>
          <xsl:with-param name="oid"><xsl:call-template name="laneOid"/></xsl:with-param>
        </xsl:call-template>
        <xsl:call-template name="classLists"/>
      </Class>
    </xsl:if>
  </xsl:template>

  <xsl:template match="TaskObject" mode="useCase">
    <xsl:param name="package"/>
    <UseCase Abstract="0" category="{$package}" Persistance="0" Statemodel="0" Singlton="0" statemodel_id="0" Type="0" Visibility="0">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">UseCase</xsl:with-param>
        <xsl:with-param name="name" select="TaskName/@Name"/>
        <xsl:with-param name="oid"><xsl:call-template name="oid"/></xsl:with-param>
        <xsl:with-param name="documentation" select="TaskNotes/Notes"/>
      </xsl:call-template>
      <xsl:call-template name="classLists"/>
      <ClassDiagrams/>
      <ScenarioDiagrams/>
      <UseCaseDiagrams/>
    </UseCase>
  </xsl:template>

  <!-- The association of a use case with the actor of its lane; its identity is the task name's. -->
  <xsl:template match="TaskObject" mode="association">
    <xsl:param name="package"/>
    <xsl:variable name="actor"><xsl:call-template name="laneOid"/></xsl:variable>
    <xsl:if test="$actor != '0'">
      <xsl:variable name="useCase"><xsl:call-template name="oid"/></xsl:variable>
      <xsl:variable name="association"><xsl:call-template name="oid"><xsl:with-param name="node" select="TaskName"/></xsl:call-template></xsl:variable>
      <Association category="{$package}" Type="0">
        <xsl:call-template name="common">
          <xsl:with-param name="classType">Association</xsl:with-param>
          <!-- Identities of associations and roles lie far above those of the document's elements. -->
          <xsl:with-param name="oid" select="$association + 100000000"/>
        </xsl:call-template>
        <RoleA Aggregate="0" Cardinality="" Containment="0" Navigable="1" association="{$association + 100000000}" class="{$actor}">
          <xsl:call-template name="common">
            <xsl:with-param name="classType">Role</xsl:with-param>
            <xsl:with-param name="oid" select="$association + 200000000"/>
          </xsl:call-template>
        </RoleA>
        <RoleB Aggregate="0" Cardinality="" Containment="0" Navigable="1" association="{$association + 100000000}" class="{$useCase}">
          <xsl:call-template name="common">
            <xsl:with-param name="classType">Role</xsl:with-param>
            <xsl:with-param name="oid" select="$association + 300000000"/>
          </xsl:call-template>
        </RoleB>
      </Association>
    </xsl:if>
  </xsl:template>

  <xsl:template match="Process" mode="useCaseDiagram">
    <xsl:param name="package"/>
    <UseCaseDiagram category="{$package}" ObjectType="0" UseCaseName="" ViewType="0" Visible="1">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">UseCaseDiagram</xsl:with-param>
        <xsl:with-param name="name" select="ProcessName/@Name"/>
        <xsl:with-param name="oid"><xsl:call-template name="oid"><xsl:with-param name="node" select="ProcessName"/></xsl:call-template></xsl:with-param>
      </xsl:call-template>
      <AssociationRefs>
        <xsl:for-each select="TaskObjects/TaskObject">
          <xsl:variable name="actor"><xsl:call-template name="laneOid"/></xsl:variable>
          <xsl:if test="$actor != '0'">
            <xsl:variable name="association"><xsl:call-template name="oid"><xsl:with-param name="node" select="TaskName"/></xsl:call-template></xsl:variable>
            <AssociationRef ID="{$association + 100000000}"/>
          </xsl:if>
        </xsl:for-each>
      </AssociationRefs>
      <CategoryRefs/>
      <ClassRefs>
        <xsl:for-each select="TaskObjects/TaskObject">
          <xsl:variable name="opens"><xsl:call-template name="opensLane"/></xsl:variable>
          <xsl:if test="$opens = '1'">
            <ClassRef><xsl:attribute name="ID"><xsl:call-template name="laneOid"/></xsl:attribute></ClassRef>
          </xsl:if>
        </xsl:for-each>
      </ClassRefs>
      <GeneralizationRefs/>
      <UseCaseRefs>
        <xsl:for-each select="TaskObjects/TaskObject">
          <UseCaseRef><xsl:attribute name="ID"><xsl:call-template name="oid"/></xsl:attribute></UseCaseRef>
        </xsl:for-each>
      </UseCaseRefs>
    </UseCaseDiagram>
  </xsl:template>

  <!-- ===== Process and activity models ===== -->

  <xsl:template match="Process" mode="stateModel">
    <xsl:variable name="package"><xsl:call-template name="oid"/></xsl:variable>
    <xsl:variable name="stateModel"><xsl:call-template name="oid"><xsl:with-param name="node" select="ProcessName"/></xsl:call-template></xsl:variable>
    <xsl:variable name="process" select="generate-id()"/>
    <xsl:variable name="stops" select="Connectors/Connector/*[(self::Source and SourceType/@Type = 'Stop') or (self::Target and TargetType/@Type = 'Stop')][generate-id() = generate-id(key('stop', concat($process, '|', substring(concat('#', @ID), 1, 1000 * boolean(@ID)), substring(concat(*[1]/@Name, '|', substring(*[2][@RN]/@RN, 1, 99 * (*[2][@RN]/@RN != '00'))), 1, 1000 * not(@ID))))[1])]"/>
    <StateModel LocalStereotype="" Owner="{$package}">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">StateModel</xsl:with-param>
        <xsl:with-param name="name" select="ProcessName/@Name"/>
        <xsl:with-param name="oid" select="$stateModel"/>
        <xsl:with-param name="documentation">
          <xsl:for-each select="AnnotationObjects/AnnotationObject">
            <xsl:if test="position() &gt; 1"><xsl:text>&#13;&#10;</xsl:text></xsl:if>
            <xsl:value-of select="AnnotationNotes/Notes"/>
          </xsl:for-each>
        </xsl:with-param>
      </xsl:call-template>
      <Activities>
        <xsl:apply-templates select="TaskObjects/TaskObject" mode="activity">
          <xsl:with-param name="stateModel" select="$stateModel"/>
        </xsl:apply-templates>
      </Activities>
      <Decisions>
        <xsl:apply-templates select="DecisionObjects/DecisionObject" mode="decision">
          <xsl:with-param name="stateModel" select="$stateModel"/>
        </xsl:apply-templates>
      </Decisions>
      <ObjectFlows/>
      <ObjectInsts/>
      <StateActivityDiagrams>
        <StateActivityDiagram diagram_type="1" statemodel="{$stateModel}" Visible="True">
          <xsl:call-template name="common">
            <xsl:with-param name="classType">StateActivityDiagram</xsl:with-param>
            <xsl:with-param name="name" select="ProcessName/@Name"/>
            <xsl:with-param name="oid"><xsl:call-template name="oid"><xsl:with-param name="node" select="ProcessType"/></xsl:call-template></xsl:with-param>
          </xsl:call-template>
          <ActivityRefs>
            <xsl:for-each select="TaskObjects/TaskObject">
              <ActivityRef><xsl:attribute name="ID"><xsl:call-template name="oid"/></xsl:attribute></ActivityRef>
            </xsl:for-each>
          </ActivityRefs>
          <DecisionRefs>
            <xsl:for-each select="DecisionObjects/DecisionObject">
              <DecisionRef><xsl:attribute name="ID"><xsl:call-template name="oid"/></xsl:attribute></DecisionRef>
            </xsl:for-each>
          </DecisionRefs>
          <ObjectFlowRefs/>
          <ObjectInstRefs/>
          <StateRefs>
            <xsl:for-each select="$stops">
              <StateRef><xsl:attribute name="ID"><xsl:call-template name="oid"/></xsl:attribute></StateRef>
            </xsl:for-each>
          </StateRefs>
          <SwimLaneRefs>
            <xsl:for-each select="TaskObjects/TaskObject">
              <xsl:variable name="opens"><xsl:call-template name="opensLane"/></xsl:variable>
              <xsl:if test="$opens = '1'">
                <SwimLaneRef><xsl:attribute name="ID"><xsl:call-template name="laneOid"/></xsl:attribute></SwimLaneRef>
              </xsl:if>
            </xsl:for-each>
          </SwimLaneRefs>
          <SynchronizationRefs/>
        </StateActivityDiagram>
      </StateActivityDiagrams>
      <States>
        <xsl:apply-templates select="$stops" mode="stop">
          <xsl:with-param name="stateModel" select="$stateModel"/>
        </xsl:apply-templates>
      </States>
      <SwimLanes>
        <xsl:apply-templates select="TaskObjects/TaskObject" mode="swimLane">
          <xsl:with-param name="stateModel" select="$stateModel"/>
        </xsl:apply-templates>
      </SwimLanes>
      <Synchronizations/>
    </StateModel>
  </xsl:template>

  <xsl:template match="TaskObject" mode="swimLane">
    <xsl:param name="stateModel"/>
    <xsl:variable name="opens"><xsl:call-template name="opensLane"/></xsl:variable>
    <xsl:if test="$opens = '1'">
      <SwimLane statemodel="{$stateModel}" class="0">
        <xsl:call-template name="common">
          <xsl:with-param name="classType">SwimLane</xsl:with-param>
          <xsl:with-param name="name"><xsl:call-template name="laneName"/></xsl:with-param>
          <xsl:with-param name="oid"><xsl:call-template name="laneOid"/></xsl:with-param>
        </xsl:call-template>
      </SwimLane>
    </xsl:if>
  </xsl:template>

  <!-- The transitions that leave a shape: the connectors of its process whose source is it. -->
  <xsl:template name="transitions">
    <xsl:param name="stateModel"/>
    <xsl:param name="own"/>
    <Transitions>
      <xsl:for-each select="ancestor::Process/Connectors/Connector[Source and Target]">
        <xsl:variable name="source"><xsl:call-template name="endOid"><xsl:with-param name="end" select="Source"/></xsl:call-template></xsl:variable>
        <xsl:variable name="target"><xsl:call-template name="endOid"><xsl:with-param name="end" select="Target"/></xsl:call-template></xsl:variable>
        <xsl:if test="string($source) = string($own) and string($target) != ''">
          <xsl:apply-templates select="." mode="transition">
            <xsl:with-param name="stateModel" select="$stateModel"/>
            <xsl:with-param name="source" select="$source"/>
            <xsl:with-param name="target" select="$target"/>
          </xsl:apply-templates>
        </xsl:if>
      </xsl:for-each>
    </Transitions>
  </xsl:template>

  <xsl:template match="Connector" mode="transition">
    <xsl:param name="stateModel"/>
    <xsl:param name="source"/>
    <xsl:param name="target"/>
    <xsl:variable name="choiceName" select="ConnectorChoice/ChoiceName/@Name"/>
    <xsl:variable name="choice" select="ancestor::Process/DecisionObjects/DecisionObject/ChoiceObjects/ChoiceObject[ChoiceName/@Name = $choiceName][1]"/>
    <Transition Client="{$target}" statemodel="{$stateModel}" Suplier="{$source}">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">Transition</xsl:with-param>
        <xsl:with-param name="name" select="$choiceName"/>
        <xsl:with-param name="oid"><xsl:call-template name="oid"/></xsl:with-param>
      </xsl:call-template>
      <xsl:attribute name="ClientType"><xsl:call-template name="endClassType"><xsl:with-param name="end" select="Target"/></xsl:call-template></xsl:attribute>
      <Action ClassType="null"/>
      <xsl:choose>
        <xsl:when test="ConnectorChoice">
          <!-- The choice as the transition's guard: its name, and its share of the cases. -->
          <Event ClassType="Event" Documentation="" Name="{$choiceName}" StereoType="" Arguments="">
            <xsl:attribute name="OID"><xsl:call-template name="oid"><xsl:with-param name="node" select="ConnectorChoice"/></xsl:call-template></xsl:attribute>
            <xsl:attribute name="Condition">
              <xsl:if test="$choice/ChoicePercent"><xsl:value-of select="concat($choice/ChoicePercent/@Percent, '%')"/></xsl:if>
            </xsl:attribute>
          </Event>
        </xsl:when>
        <xsl:otherwise><Event ClassType="null"/></xsl:otherwise>
      </xsl:choose>
    </Transition>
  </xsl:template>

  <xsl:template match="TaskObject" mode="activity">
    <xsl:param name="stateModel"/>
    <xsl:variable name="own"><xsl:call-template name="oid"/></xsl:variable>
    <Activity statemodel="{$stateModel}" SubStateModel="0">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">Activity</xsl:with-param>
        <xsl:with-param name="name" select="TaskName/@Name"/>
        <xsl:with-param name="oid" select="$own"/>
        <xsl:with-param name="documentation" select="TaskNotes/Notes"/>
      </xsl:call-template>
      <xsl:attribute name="swimlane"><xsl:call-template name="laneOid"/></xsl:attribute>
      <xsl:call-template name="transitions">
        <xsl:with-param name="stateModel" select="$stateModel"/>
        <xsl:with-param name="own" select="$own"/>
      </xsl:call-template>
      <Actions/>
    </Activity>
  </xsl:template>

  <xsl:template match="DecisionObject" mode="decision">
    <xsl:param name="stateModel"/>
    <xsl:variable name="own"><xsl:call-template name="oid"/></xsl:variable>
    <Decision statemodel="{$stateModel}" swimlane="0">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">Decision</xsl:with-param>
        <xsl:with-param name="name" select="DecisionName/@Name"/>
        <xsl:with-param name="oid" select="$own"/>
        <xsl:with-param name="documentation" select="DecisionNotes/Notes"/>
      </xsl:call-template>
      <xsl:call-template name="transitions">
        <xsl:with-param name="stateModel" select="$stateModel"/>
        <xsl:with-param name="own" select="$own"/>
      </xsl:call-template>
    </Decision>
  </xsl:template>

  <!-- A stop: a start state when some connector begins at it, an end state otherwise. -->
  <xsl:template match="Source | Target" mode="stop">
    <xsl:param name="stateModel"/>
    <xsl:variable name="own"><xsl:call-template name="oid"/></xsl:variable>
    <xsl:variable name="key" select="concat(generate-id(ancestor::Process), '|', substring(concat('#', @ID), 1, 1000 * boolean(@ID)), substring(concat(*[1]/@Name, '|', substring(*[2][@RN]/@RN, 1, 99 * (*[2][@RN]/@RN != '00'))), 1, 1000 * not(@ID)))"/>
    <State statemodel="{$stateModel}" swimlane="0" SubStateModel="0" history="False">
      <xsl:call-template name="common">
        <xsl:with-param name="classType">State</xsl:with-param>
        <xsl:with-param name="name" select="*[1]/@Name"/>
        <xsl:with-param name="oid" select="$own"/>
      </xsl:call-template>
      <xsl:attribute name="Type">
        <xsl:choose>
          <xsl:when test="key('stop', $key)[self::Source]">1</xsl:when>
          <xsl:otherwise>2</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:call-template name="transitions">
        <xsl:with-param name="stateModel" select="$stateModel"/>
        <xsl:with-param name="own" select="$own"/>
      </xsl:call-template>
      <Actions/>
    </State>
  </xsl:template>

</xsl:stylesheet>
